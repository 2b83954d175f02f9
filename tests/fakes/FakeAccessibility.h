#pragma once

#include "core/Scheduler.h"
#include "platform/Accessibility.h"

#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>

namespace brevilox::test {

// An element whose answers a test sets directly. Absent entries read as failures.
class FakeElement final : public AccessibleElement {
public:
    std::optional<qint32> pid;
    QHash<QString, QString> strings; // "AXRole", "AXSubrole", "AXSelectedText", "AXValue"…
    std::optional<TextRange> selectedRange;
    bool selectedTextSettable = true;
    std::optional<QRectF> frame;
    std::optional<QRectF> rangeBounds;

    // Each write of "AXSelectedText" takes the next scripted result (true when none is left).
    std::deque<bool> writeResults;
    // Whether a write changes the field (also when it reports failure, as a timed-out write can):
    // the selection in "AXValue" is replaced and the caret placed after the new text.
    bool writesLand = true;
    // Runs after every write, for effects beyond the above.
    std::function<void(const QString &text)> onWrite;

    QStringList writes; // every text written
    // The expected selection of every write attempt (absent when the caller gave none). A write
    // whose expectation differs from a set "AXSelectedText" is refused: false, nothing written.
    QList<std::optional<QString>> expectedSelections;
    std::optional<std::chrono::milliseconds> messagingTimeout;
};

// Accessibility over FakeElements. Records every call in `log` ("focusedElement",
// "stringAttribute AXRole", "setSelectedText", …). With a scheduler and a non-zero `latency`, every
// task answers only after that virtual delay.
class FakeAccessibility final : public Accessibility {
public:
    static std::shared_ptr<FakeElement> element(qint32 pid);

    bool isProcessTrusted() const override { return trusted; }
    void requestTrust() override;
    QCoro::Task<bool> setManualAccessibility(qint32 pid) override;
    QCoro::Task<AccessibleElementPtr> focusedElement() override;
    QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<QString>> stringAttribute(AccessibleElementPtr element, QString attribute) override;
    QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr element) override;
    QCoro::Task<bool> isAttributeSettable(AccessibleElementPtr element, QString attribute) override;
    QCoro::Task<bool> setSelectedText(AccessibleElementPtr element, QString text,
                                      std::optional<QString> expectedSelection) override;
    void setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout) override;
    QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr element, TextRange range) override;
    QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr element) override;

    bool trusted = true;
    std::shared_ptr<FakeElement> focused;
    Scheduler *scheduler = nullptr;
    Scheduler::Duration latency{0};

    QStringList log;
    int trustRequests = 0;
    QList<qint32> manualAccessibilityRequests;

private:
    QCoro::Task<> delay();
    static FakeElement &fake(const AccessibleElementPtr &element);
};

} // namespace brevilox::test
