#include "capture/AccessibilityTextTarget.h"

#include "capture/TextCaptureError.h"

namespace brevilox {

namespace {
const QString selectedTextAttribute = QStringLiteral("AXSelectedText");
const QString secureTextFieldRole = QStringLiteral("AXSecureTextField");
} // namespace

AccessibilityTextTarget::AccessibilityTextTarget(Accessibility &accessibility, Workspace &workspace)
    : m_accessibility(accessibility), m_workspace(workspace)
{
}

QCoro::Task<bool> AccessibilityTextTarget::isSecureField(Accessibility &accessibility, AccessibleElementPtr element)
{
    if (co_await accessibility.stringAttribute(element, QStringLiteral("AXRole")) == secureTextFieldRole) {
        co_return true;
    }
    // Into a local first: GCC 12 destroys the awaited task too early in `co_return co_await t == v`
    // when the task really suspends (a crash on resumption).
    const bool secureSubrole =
        co_await accessibility.stringAttribute(element, QStringLiteral("AXSubrole")) == secureTextFieldRole;
    co_return secureSubrole;
}

QCoro::Task<CapturedText> AccessibilityTextTarget::capture()
{
    if (!m_accessibility.isProcessTrusted()) {
        throw TextCaptureError::accessibilityNotTrusted();
    }
    const std::optional<RunningApplication> app = m_workspace.frontmostApplication();
    if (app) {
        // Some applications build their accessibility tree only when asked; ask on every capture.
        co_await m_accessibility.setManualAccessibility(app->pid);
    }

    const AccessibleElementPtr element = co_await m_accessibility.focusedElement();
    if (!element) {
        throw TextCaptureError::noFocusedElement();
    }
    m_accessibility.setMessagingTimeout(element, captureTimeout);

    // The focused element is looked up system-wide: it must belong to the frontmost application,
    // or a later write-back would be checked against the wrong process. An unreadable owner passes.
    if (app) {
        const std::optional<qint32> owner = co_await m_accessibility.processId(element);
        if (owner && *owner != app->pid) {
            throw TextCaptureError::noFocusedElement();
        }
    }

    if (co_await isSecureField(m_accessibility, element)) {
        throw TextCaptureError::secureField();
    }

    const std::optional<QString> selected = co_await m_accessibility.stringAttribute(element, selectedTextAttribute);
    if (selected && !selected->isEmpty()) {
        CapturedText record;
        record.text = *selected;
        record.source = CapturedText::Source::accessibility;
        if (app) {
            record.appPID = app->pid;
            record.appName = app->name;
            record.sourceWindow = app->window;
        }
        record.element = element;
        record.isAXSettable = co_await m_accessibility.isAttributeSettable(element, selectedTextAttribute);
        co_return record;
    }

    const std::optional<AXRange> range = co_await m_accessibility.selectedRange(element);
    if (range && range->length == 0) {
        throw TextCaptureError::emptySelection();
    }
    throw TextCaptureError::noFocusedElement();
}

QCoro::Task<> AccessibilityTextTarget::apply(QString text, CapturedText captured)
{
    if (!captured.element || !captured.isAXSettable) {
        throw TextCaptureError::writeFailed();
    }
    if (co_await isSecureField(m_accessibility, captured.element)) {
        throw TextCaptureError::secureField();
    }
    // A record read from the element's selection is written only over that same text.
    std::optional<QString> expected;
    if (captured.source == CapturedText::Source::accessibility) {
        expected = captured.text;
    }
    if (!co_await m_accessibility.setSelectedText(captured.element, text, expected)) {
        throw TextCaptureError::writeFailed();
    }
}

QCoro::Task<std::optional<CapturedText>> AccessibilityTextTarget::findInsertionPoint()
{
    if (!m_accessibility.isProcessTrusted()) {
        co_return std::nullopt;
    }
    const std::optional<RunningApplication> app = m_workspace.frontmostApplication();
    if (!app || app->pid == m_workspace.ownPid()) {
        co_return std::nullopt;
    }

    CapturedText record;
    record.source = CapturedText::Source::clipboard;
    record.appPID = app->pid;
    record.appName = app->name;
    record.sourceWindow = app->window;
    record.isAXSettable = false;

    const AccessibleElementPtr element = co_await m_accessibility.focusedElement();
    if (!element) {
        co_return record;
    }
    m_accessibility.setMessagingTimeout(element, captureTimeout);
    const std::optional<qint32> owner = co_await m_accessibility.processId(element);
    if (!owner || *owner != app->pid) {
        co_return std::nullopt;
    }
    if (co_await isSecureField(m_accessibility, element)) {
        co_return std::nullopt;
    }
    if (!co_await m_accessibility.selectedRange(element)) {
        co_return std::nullopt;
    }
    record.isAXSettable = co_await m_accessibility.isAttributeSettable(element, selectedTextAttribute);
    record.element = element;
    co_return record;
}

QCoro::Task<std::optional<FieldState>> AccessibilityTextTarget::readField(CapturedText captured)
{
    if (!m_accessibility.isProcessTrusted()) {
        co_return std::nullopt;
    }
    AccessibleElementPtr element = captured.element;
    if (!element) {
        element = co_await m_accessibility.focusedElement();
        if (!element) {
            co_return std::nullopt;
        }
        const std::optional<qint32> owner = co_await m_accessibility.processId(element);
        if (!owner || !captured.appPID || *owner != *captured.appPID) {
            co_return std::nullopt;
        }
        m_accessibility.setMessagingTimeout(element, readFieldTimeout);
    }
    if (co_await isSecureField(m_accessibility, element)) {
        co_return std::nullopt;
    }
    const std::optional<QString> value = co_await m_accessibility.stringAttribute(element, QStringLiteral("AXValue"));
    if (!value) {
        co_return std::nullopt;
    }
    co_return FieldState{*value, co_await m_accessibility.selectedRange(element)};
}

} // namespace brevilox
