/*
 * Simulates a pasteboard in memory: `items` is the current content, and each own or external write
 * or clear bumps `count` and emits changed(). `writtenContentRead` records whether another
 * application read the content since its last write. The reads suspend in delay(), so with a
 * scheduler and positive latency they resume only after virtual time advances. A separate owner
 * and text stand for the selection.
 */
#include "fakes/FakePasteboard.h"

namespace brevilox::test {

PasteboardItem FakePasteboard::textItem(const QString &text)
{
    // One item with a single string-type entry holding the text as UTF-8.
    return {PasteboardEntry{QString::fromLatin1(stringType), text.toUtf8()}};
}

QCoro::Task<> FakePasteboard::delay()
{
    // Without a scheduler, or with zero latency, the read goes on without suspending.
    if (scheduler && latency.count() > 0) {
        co_await scheduler->sleep(latency);
    }
}

QCoro::Task<PasteboardSnapshot> FakePasteboard::snapshot()
{
    log << QStringLiteral("snapshot");
    co_await delay();
    PasteboardSnapshot result;
    for (const PasteboardItem &item : items) {
        PasteboardItem readable;
        for (const PasteboardEntry &entry : item) {
            // An item whose types are all unreadable stays in the snapshot as an empty item, so
            // item positions match `items`.
            if (!unreadableTypes.contains(entry.type)) {
                readable << entry;
            }
        }
        result << readable;
    }
    co_return result;
}

void FakePasteboard::clear()
{
    log << QStringLiteral("clear");
    items.clear();
    ++count;
    notify();
}

void FakePasteboard::writeItems(const QList<PasteboardItem> &written)
{
    log << QStringLiteral("writeItems");
    writes << written;
    // Appends to the current content, so a write without a clear() before it keeps the earlier
    // items.
    items << written;
    writtenContentRead = false;
    ++count;
    notify();
}

QCoro::Task<std::optional<QString>> FakePasteboard::readString()
{
    log << QStringLiteral("readString");
    co_await delay();
    for (const PasteboardItem &item : items) {
        for (const PasteboardEntry &entry : item) {
            // The first string entry, in item order, wins; with none the result is nullopt.
            if (entry.type == QLatin1String(stringType)) {
                co_return QString::fromUtf8(entry.data);
            }
        }
    }
    co_return std::nullopt;
}

void FakePasteboard::externalWrite(PasteboardSnapshot content)
{
    items = std::move(content);
    writtenContentRead = false;
    ++count;
    notify();
}

void FakePasteboard::externalSelect(qint32 pid, const QString &text)
{
    selectionOwner = pid;
    selectionText = text;
}

void FakePasteboard::notify()
{
    emit changed();
}

QCoro::Task<std::optional<QString>> FakePasteboard::readSelectionOf(qint32 pid)
{
    log << QStringLiteral("readSelectionOf");
    co_await delay();
    // Empty text counts as no selection; after offerAsSelection() no pid matches, because the
    // owner is reset.
    if (selectionOwner != pid || selectionText.isEmpty()) {
        co_return std::nullopt;
    }
    co_return selectionText;
}

void FakePasteboard::offerAsSelection(const QString &text)
{
    log << QStringLiteral("offerAsSelection");
    offeredSelection = text;
    selectionOwner.reset(); // this process owns it now
    selectionText = text;
}

QString FakePasteboard::externalRead()
{
    // Counts as read even when no string entry exists, in which case the text is empty.
    writtenContentRead = true;
    for (const PasteboardItem &item : items) {
        for (const PasteboardEntry &entry : item) {
            if (entry.type == QLatin1String(stringType)) {
                return QString::fromUtf8(entry.data);
            }
        }
    }
    return {};
}

} // namespace brevilox::test
