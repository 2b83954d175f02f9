/*
 * Implements the fake accessibility backend: every query logs its name, waits out an optional
 * virtual latency and then reads a field of the FakeElement it is given. Elements come from
 * element and are reached again through fake, which assumes each element passed in is a
 * FakeElement. setSelectedText is the one call that changes an element: it records the attempt,
 * may refuse on a mismatched expected selection, takes a scripted result and, when writes land,
 * splices the text into the element's whole text.
 */
#include "fakes/FakeAccessibility.h"

namespace brevilox::test {

std::shared_ptr<FakeElement> FakeAccessibility::element(qint32 pid)
{
    auto result = std::make_shared<FakeElement>();
    result->pid = pid;
    return result;
}

FakeElement &FakeAccessibility::fake(const AccessibleElementPtr &element)
{
    // An unchecked static_cast: elements handed to the queries must come from element; holdsNoText
    // instead uses dynamic_cast and answers false for any other element.
    return static_cast<FakeElement &>(*element);
}

QCoro::Task<> FakeAccessibility::delay()
{
    // Without a scheduler or with zero latency the task finishes without suspending, so answers
    // arrive at once.
    if (scheduler && latency.count() > 0) {
        co_await scheduler->sleep(latency);
    }
}

void FakeAccessibility::requestTrust()
{
    log << QStringLiteral("requestTrust");
    ++trustRequests;
}

// Every answer is copied into a local before co_return: QCoro moves from what is co_returned.

QCoro::Task<AccessibleElementPtr> FakeAccessibility::focusedElement()
{
    log << QStringLiteral("focusedElement");
    // The call is logged before the delay, so the log shows the order of calls even while answers
    // are still pending.
    co_await delay();
    AccessibleElementPtr element = focused;
    co_return element;
}

QCoro::Task<std::optional<qint32>> FakeAccessibility::processId(AccessibleElementPtr element)
{
    log << QStringLiteral("processId");
    co_await delay();
    const std::optional<qint32> pid = fake(element).pid;
    co_return pid;
}

QCoro::Task<Accessibility::Role> FakeAccessibility::role(AccessibleElementPtr element)
{
    log << QStringLiteral("role");
    co_await delay();
    const Role role = fake(element).role;
    co_return role;
}

QCoro::Task<std::optional<QString>> FakeAccessibility::selectedText(AccessibleElementPtr element)
{
    log << QStringLiteral("selectedText");
    co_await delay();
    std::optional<QString> selected = fake(element).selectedText;
    co_return selected;
}

QCoro::Task<std::optional<QString>> FakeAccessibility::text(AccessibleElementPtr element)
{
    log << QStringLiteral("text");
    co_await delay();
    std::optional<QString> whole = fake(element).text;
    co_return whole;
}

QCoro::Task<std::optional<TextRange>> FakeAccessibility::selectedRange(AccessibleElementPtr element)
{
    log << QStringLiteral("selectedRange");
    co_await delay();
    const std::optional<TextRange> range = fake(element).selectedRange;
    co_return range;
}

bool FakeAccessibility::holdsNoText(const AccessibleElementPtr &element) const
{
    const auto *fakeElement = dynamic_cast<const FakeElement *>(element.get());
    return fakeElement && fakeElement->holdsNoText;
}

QCoro::Task<bool> FakeAccessibility::isSelectedTextSettable(AccessibleElementPtr element)
{
    log << QStringLiteral("isSelectedTextSettable");
    co_await delay();
    co_return fake(element).selectedTextSettable;
}

QCoro::Task<bool> FakeAccessibility::hasEditableAncestor(AccessibleElementPtr element)
{
    log << QStringLiteral("hasEditableAncestor");
    co_await delay();
    co_return fake(element).hasEditableAncestor;
}

QCoro::Task<bool> FakeAccessibility::setSelectedText(AccessibleElementPtr element, QString text,
                                                     std::optional<QString> expectedSelection)
{
    log << QStringLiteral("setSelectedText");
    co_await delay();
    FakeElement &e = fake(element);
    // Every attempt is recorded here, refused ones included.
    e.expectedSelections << expectedSelection;
    // A write is refused only when both the expectation and the current selection are set and
    // differ; then nothing is added to writes and no scripted result is used.
    if (expectedSelection && e.selectedText && *e.selectedText != *expectedSelection) {
        co_return false;
    }
    e.writes << text;
    bool result = true;
    // Scripted results are used front first; once the deque is empty every write reports true.
    if (!e.writeResults.empty()) {
        result = e.writeResults.front();
        e.writeResults.pop_front();
    }
    if (e.writesLand) {
        QString value = e.text.value_or(QString());
        // Without a selected range the write appends: "ab" plus "c" gives "abc" with the caret at
        // 3; with range {1, 1}, writing "XY" into "abc" gives "aXYc" with the caret at 3.
        const TextRange range = e.selectedRange.value_or(TextRange{value.size(), 0});
        value.replace(range.location, range.length, text);
        e.text = value;
        e.selectedText = QString();
        e.selectedRange = TextRange{range.location + text.size(), 0};
    }
    // onWrite runs after the field has changed and before the result is returned, whether or not
    // the write landed.
    if (e.onWrite) {
        e.onWrite(text);
    }
    co_return result;
}

void FakeAccessibility::setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout)
{
    log << QStringLiteral("setMessagingTimeout %1").arg(timeout.count());
    // Synchronous and never delayed; the log line carries the timeout in milliseconds.
    fake(element).messagingTimeout = timeout;
}

QCoro::Task<std::optional<QRectF>> FakeAccessibility::boundsForRange(AccessibleElementPtr element, TextRange /*range*/)
{
    log << QStringLiteral("boundsForRange");
    co_await delay();
    const std::optional<QRectF> bounds = fake(element).rangeBounds;
    co_return bounds;
}

QCoro::Task<std::optional<QRectF>> FakeAccessibility::frame(AccessibleElementPtr element)
{
    log << QStringLiteral("frame");
    co_await delay();
    const std::optional<QRectF> frame = fake(element).frame;
    co_return frame;
}

} // namespace brevilox::test
