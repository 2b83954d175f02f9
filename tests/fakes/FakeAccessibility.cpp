#include "fakes/FakeAccessibility.h"

namespace brevilox::test {

std::shared_ptr<FakeElement> FakeAccessibility::element(qint32 pid)
{
    auto result = std::make_shared<FakeElement>();
    result->pid = pid;
    result->strings.insert(QStringLiteral("AXRole"), QStringLiteral("AXTextArea"));
    return result;
}

FakeElement &FakeAccessibility::fake(const AccessibleElementPtr &element)
{
    return static_cast<FakeElement &>(*element);
}

QCoro::Task<> FakeAccessibility::delay()
{
    if (scheduler && latency.count() > 0) {
        co_await scheduler->sleep(latency);
    }
}

void FakeAccessibility::requestTrust()
{
    log << QStringLiteral("requestTrust");
    ++trustRequests;
}

QCoro::Task<bool> FakeAccessibility::setManualAccessibility(qint32 pid)
{
    log << QStringLiteral("setManualAccessibility %1").arg(pid);
    manualAccessibilityRequests << pid;
    co_await delay();
    co_return true;
}

QCoro::Task<AccessibleElementPtr> FakeAccessibility::focusedElement()
{
    log << QStringLiteral("focusedElement");
    co_await delay();
    AccessibleElementPtr element = focused; // a copy: QCoro moves from what is co_returned
    co_return element;
}

QCoro::Task<std::optional<qint32>> FakeAccessibility::processId(AccessibleElementPtr element)
{
    log << QStringLiteral("processId");
    co_await delay();
    co_return fake(element).pid;
}

QCoro::Task<std::optional<QString>> FakeAccessibility::stringAttribute(AccessibleElementPtr element, QString attribute)
{
    log << QStringLiteral("stringAttribute ") + attribute;
    co_await delay();
    const FakeElement &e = fake(element);
    if (!e.strings.contains(attribute)) {
        co_return std::nullopt;
    }
    co_return e.strings.value(attribute);
}

QCoro::Task<std::optional<TextRange>> FakeAccessibility::selectedRange(AccessibleElementPtr element)
{
    log << QStringLiteral("selectedRange");
    co_await delay();
    co_return fake(element).selectedRange;
}

QCoro::Task<bool> FakeAccessibility::isAttributeSettable(AccessibleElementPtr element, QString attribute)
{
    log << QStringLiteral("isAttributeSettable ") + attribute;
    co_await delay();
    co_return attribute == QLatin1String("AXSelectedText") && fake(element).selectedTextSettable;
}

QCoro::Task<bool> FakeAccessibility::setSelectedText(AccessibleElementPtr element, QString text,
                                                     std::optional<QString> expectedSelection)
{
    log << QStringLiteral("setSelectedText");
    co_await delay();
    FakeElement &e = fake(element);
    e.expectedSelections << expectedSelection;
    const QString selectedText = QStringLiteral("AXSelectedText");
    if (expectedSelection && e.strings.contains(selectedText) && e.strings.value(selectedText) != *expectedSelection) {
        co_return false;
    }
    e.writes << text;
    bool result = true;
    if (!e.writeResults.empty()) {
        result = e.writeResults.front();
        e.writeResults.pop_front();
    }
    if (e.writesLand) {
        QString value = e.strings.value(QStringLiteral("AXValue"));
        const TextRange range = e.selectedRange.value_or(TextRange{value.size(), 0});
        value.replace(range.location, range.length, text);
        e.strings.insert(QStringLiteral("AXValue"), value);
        e.strings.insert(QStringLiteral("AXSelectedText"), QString());
        e.selectedRange = TextRange{range.location + text.size(), 0};
    }
    if (e.onWrite) {
        e.onWrite(text);
    }
    co_return result;
}

void FakeAccessibility::setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout)
{
    log << QStringLiteral("setMessagingTimeout %1").arg(timeout.count());
    fake(element).messagingTimeout = timeout;
}

QCoro::Task<std::optional<QRectF>> FakeAccessibility::boundsForRange(AccessibleElementPtr element, TextRange /*range*/)
{
    log << QStringLiteral("boundsForRange");
    co_await delay();
    co_return fake(element).rangeBounds;
}

QCoro::Task<std::optional<QRectF>> FakeAccessibility::frame(AccessibleElementPtr element)
{
    log << QStringLiteral("frame");
    co_await delay();
    co_return fake(element).frame;
}

} // namespace brevilox::test
