#pragma once

#include "base/Scheduler.h"
#include "platform/Accessibility.h"

#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>

namespace brevilox::test {

// An element whose answers a test sets directly. Absent values read as failures.
class FakeElement final : public AccessibleElement {
public:
    std::optional<qint32> pid;
    Accessibility::Role role = Accessibility::Role::TextArea;
    std::optional<QString> selectedText;
    std::optional<QString> text; // the whole text
    std::optional<TextRange> selectedRange;
    bool selectedTextSettable = true;
    bool hasEditableAncestor = false;
    bool holdsNoText = false;
    std::optional<QRectF> frame;
    std::optional<QRectF> rangeBounds;

    // Each write of the selected text takes the next scripted result (true when none is left).
    std::deque<bool> writeResults;
    // Whether a write changes the field (also when it reports failure, as a timed-out write can):
    // the selection in `text` is replaced and the caret placed after the new text.
    bool writesLand = true;
    // Runs after every write, for effects beyond the above.
    std::function<void(const QString &text)> onWrite;

    QStringList writes; // every text written
    // The expected selection of every write attempt (absent when the caller gave none). A write
    // whose expectation differs from a set `selectedText` is refused: false, nothing written.
    QList<std::optional<QString>> expectedSelections;
    std::optional<std::chrono::milliseconds> messagingTimeout;
};

// Accessibility over FakeElements. Records every call in `log` by its name ("focusedElement",
// "role", "selectedText", "setSelectedText", …). With a scheduler and a non-zero `latency`, every
// task answers only after that virtual delay.
class FakeAccessibility final : public Accessibility {
public:
    static std::shared_ptr<FakeElement> element(qint32 pid);

    bool isProcessTrusted() const override { return trusted; }
    std::optional<bool> isKnownApplication(qint32 pid) const override
    {
        if (!knownApplications) {
            return std::nullopt;
        }
        return knownApplications->contains(pid);
    }
    void requestTrust() override;
    QCoro::Task<AccessibleElementPtr> focusedElement() override;
    QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr element) override;
    QCoro::Task<Role> role(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<QString>> selectedText(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<QString>> text(AccessibleElementPtr element) override;
    QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr element) override;
    bool holdsNoText(const AccessibleElementPtr &element) const override;
    QCoro::Task<bool> isSelectedTextSettable(AccessibleElementPtr element) override;
    QCoro::Task<bool> hasEditableAncestor(AccessibleElementPtr element) override;
    QCoro::Task<bool> setSelectedText(AccessibleElementPtr element, QString text,
                                      std::optional<QString> expectedSelection) override;
    void setMessagingTimeout(const AccessibleElementPtr &element, std::chrono::milliseconds timeout) override;
    QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr element, TextRange range) override;
    QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr element) override;

    bool trusted = true;
    // The processes of the applications the registry knows; absent: it cannot tell.
    std::optional<QSet<qint32>> knownApplications;
    std::shared_ptr<FakeElement> focused;
    Scheduler *scheduler = nullptr;
    Scheduler::Duration latency{0};

    QStringList log;
    int trustRequests = 0;

private:
    QCoro::Task<> delay();
    static FakeElement &fake(const AccessibleElementPtr &element);
};

} // namespace brevilox::test
