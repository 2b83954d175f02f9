/*
 * An Accessibility that forwards every call to an owned AtspiAccessibility. It counts each call to
 * focusedElement and focusedElementForCapture in looks, and with withholdRegistry set it answers
 * isKnownApplication with nullopt. Tests reset and read the public counters to prove that a
 * capture did or did not look for the focus.
 */
#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/AtspiAccessibility.h"

#include <optional>

namespace brevilox::test {

// The real accessibility, counting looks for the focused element; with `withholdRegistry` it
// answers for no application, as before the registry's list.
class CountingAccessibility final : public Accessibility {
public:
    bool isProcessTrusted() const override { return m_real.isProcessTrusted(); }
    void requestTrust() override { m_real.requestTrust(); }
    std::optional<bool> isKnownApplication(qint32 pid) const override
    {
        // nullopt means the registry cannot say, which differs from false: the registry knows the
        // process is not on the bus.
        return withholdRegistry ? std::nullopt : m_real.isKnownApplication(pid);
    }
    QCoro::Task<AccessibleElementPtr> focusedElement() override
    {
        // Counted at the call itself, whatever element the real lookup finds.
        ++looks;
        return m_real.focusedElement();
    }
    QCoro::Task<AccessibleElementPtr> focusedElementForCapture() override
    {
        ++looks;
        return m_real.focusedElementForCapture();
    }
    QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr e) override { return m_real.processId(e); }
    QCoro::Task<Role> role(AccessibleElementPtr e) override { return m_real.role(e); }
    QCoro::Task<std::optional<QString>> selectedText(AccessibleElementPtr e) override { return m_real.selectedText(e); }
    QCoro::Task<std::optional<QString>> text(AccessibleElementPtr e) override { return m_real.text(e); }
    QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr e) override { return m_real.selectedRange(e); }
    bool holdsNoText(const AccessibleElementPtr &e) const override { return m_real.holdsNoText(e); }
    QCoro::Task<bool> isSelectedTextSettable(AccessibleElementPtr e) override { return m_real.isSelectedTextSettable(e); }
    QCoro::Task<bool> hasEditableAncestor(AccessibleElementPtr e) override { return m_real.hasEditableAncestor(e); }
    QCoro::Task<bool> setSelectedText(AccessibleElementPtr e, QString t, std::optional<QString> expected) override
    {
        return m_real.setSelectedText(std::move(e), std::move(t), std::move(expected));
    }
    void setMessagingTimeout(const AccessibleElementPtr &e, std::chrono::milliseconds timeout) override
    {
        m_real.setMessagingTimeout(e, timeout);
    }
    QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr e, TextRange r) override
    {
        return m_real.boundsForRange(std::move(e), r);
    }
    QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr e) override { return m_real.frame(std::move(e)); }

    // Both are public so tests can set them directly. They default to off and zero.
    bool withholdRegistry = false;
    int looks = 0;

private:
    // The real implementation, built and destroyed together with this wrapper.
    AtspiAccessibility m_real;
};

} // namespace brevilox::test
