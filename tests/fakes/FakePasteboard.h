#pragma once

#include "base/Scheduler.h"
#include "platform/Pasteboard.h"

#include <QStringList>


namespace brevilox::test {

// An in-memory pasteboard. Its own clear() and writeItems() count as changes, as do the other
// applications' writes a test makes with externalWrite(). Records calls in `log`.
class FakePasteboard final : public Pasteboard {
    Q_OBJECT
public:
    qint64 changeCount() const override { return count; }
    QCoro::Task<PasteboardSnapshot> snapshot() override;
    void clear() override;
    void writeItems(const QList<PasteboardItem> &written) override;
    QCoro::Task<std::optional<QString>> readString() override;
    bool wasWrittenContentRead() const override { return writtenContentRead; }
    QCoro::Task<std::optional<QString>> readSelectionOf(qint32 pid) override;
    void offerAsSelection(const QString &text) override;

    // Another application puts `content` on the pasteboard.
    void externalWrite(PasteboardSnapshot content);
    // The user selects `text` in the application of process `pid` (which then owns the selection).
    void externalSelect(qint32 pid, const QString &text);
    // Another application reads what is on the pasteboard (e.g. to paste it): returns the text.
    QString externalRead();

    static PasteboardItem textItem(const QString &text);

    PasteboardSnapshot items;
    qint64 count = 1;
    bool writtenContentRead = false;
    // Types a snapshot cannot read (left out of their items).
    QStringList unreadableTypes;
    Scheduler *scheduler = nullptr;
    Scheduler::Duration latency{0}; // of snapshot(), readString() and readSelectionOf()

    // The selection (PRIMARY) and its owner; what this process offered as the selection.
    std::optional<qint32> selectionOwner;
    QString selectionText;
    std::optional<QString> offeredSelection;
    // How many receivers follow the changes.
    int changeReceivers() const { return receivers(SIGNAL(changed())); }

    QStringList log;
    QList<QList<PasteboardItem>> writes; // every writeItems() call

private:
    QCoro::Task<> delay();
    void notify();
};

} // namespace brevilox::test
