#pragma once

#include "core/Scheduler.h"
#include "platform/Pasteboard.h"

#include <QStringList>

namespace brevilox::test {

// An in-memory pasteboard. Its own clear() and writeItems() count as changes, as do the other
// applications' writes a test makes with externalWrite(). Records calls in `log`.
class FakePasteboard final : public Pasteboard {
public:
    qint64 changeCount() const override { return count; }
    QCoro::Task<PasteboardSnapshot> snapshot() override;
    void clear() override;
    void writeItems(const QList<PasteboardItem> &written) override;
    QCoro::Task<std::optional<QString>> readString() override;
    bool wasWrittenContentRead() const override { return writtenContentRead; }

    // Another application puts `content` on the pasteboard.
    void externalWrite(PasteboardSnapshot content);
    // Another application reads what is on the pasteboard (e.g. to paste it): returns the text.
    QString externalRead();

    static PasteboardItem textItem(const QString &text);

    PasteboardSnapshot items;
    qint64 count = 1;
    bool writtenContentRead = false;
    // Types a snapshot cannot read (left out of their items).
    QStringList unreadableTypes;
    Scheduler *scheduler = nullptr;
    Scheduler::Duration latency{0}; // of snapshot() and readString()

    QStringList log;
    QList<QList<PasteboardItem>> writes; // every writeItems() call

private:
    QCoro::Task<> delay();
};

} // namespace brevilox::test
