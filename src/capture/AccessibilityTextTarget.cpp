#include "capture/AccessibilityTextTarget.h"

#include "capture/TextCaptureError.h"

namespace brevilox {

// Awaited answers are bound to locals before they are tested: g++ 12 miscompiles a co_await inside
// an if-condition or a comparison once the awaited task really suspends (a crash on resumption).

AccessibilityTextTarget::AccessibilityTextTarget(Accessibility &accessibility, Workspace &workspace)
    : m_accessibility(accessibility), m_workspace(workspace)
{
}

QCoro::Task<bool> AccessibilityTextTarget::isSecureField(Accessibility &accessibility, AccessibleElementPtr element)
{
    const Accessibility::Role role = co_await accessibility.role(element);
    co_return role == Accessibility::Role::PasswordField;
}

QCoro::Task<AccessibleElementPtr> AccessibilityTextTarget::focusedElementIn(Accessibility &accessibility,
                                                                           std::optional<qint32> pid)
{
    if (pid && accessibility.isKnownApplication(*pid) == false) {
        co_return AccessibleElementPtr();
    }
    co_return co_await accessibility.focusedElement();
}

bool AccessibilityTextTarget::frontmostIsOutsideAccessibility() const
{
    const std::optional<RunningApplication> app = m_workspace.frontmostApplication();
    return app && m_accessibility.isKnownApplication(app->pid) == false;
}

QCoro::Task<CapturedText> AccessibilityTextTarget::capture()
{
    if (!m_accessibility.isProcessTrusted()) {
        throw TextCaptureError::accessibilityNotTrusted();
    }
    // The focus look goes to the accessibility bus first; the frontmost window's owner is asked of
    // the display server while it runs (each is a round trip to another process).
    QCoro::Task<AccessibleElementPtr> focusLook = m_accessibility.focusedElementForCapture();
    const std::optional<RunningApplication> app = m_workspace.frontmostApplication();

    const AccessibleElementPtr element = co_await std::move(focusLook);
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

    const bool secure = co_await isSecureField(m_accessibility, element);
    if (secure) {
        throw TextCaptureError::secureField();
    }

    // A control that holds no text has nothing selected: a simulated copy there could give nothing
    // and would only wait out its deadline.
    if (m_accessibility.holdsNoText(element)) {
        throw TextCaptureError::emptySelection();
    }

    const std::optional<QString> selected = co_await m_accessibility.selectedText(element);
    if (selected && !selected->isEmpty()) {
        CapturedText record;
        record.text = *selected;
        record.source = CapturedText::Source::Accessibility;
        if (app) {
            record.appPID = app->pid;
            record.appName = app->name;
            record.sourceWindow = app->window;
        }
        record.element = element;
        record.isSelectionWritable = co_await m_accessibility.isSelectedTextSettable(element);
        co_return record;
    }

    const std::optional<TextRange> range = co_await m_accessibility.selectedRange(element);
    if (range && range->length == 0) {
        throw TextCaptureError::emptySelection();
    }
    throw TextCaptureError::noFocusedElement();
}

QCoro::Task<> AccessibilityTextTarget::apply(QString text, CapturedText captured)
{
    if (!captured.element || !captured.isSelectionWritable) {
        throw TextCaptureError::writeFailed();
    }
    const bool secure = co_await isSecureField(m_accessibility, captured.element);
    if (secure) {
        throw TextCaptureError::secureField();
    }
    // A record read from the element's selection is written only over that same text.
    std::optional<QString> expected;
    if (captured.source == CapturedText::Source::Accessibility) {
        expected = captured.text;
    }
    const bool written = co_await m_accessibility.setSelectedText(captured.element, text, expected);
    if (!written) {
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
    record.source = CapturedText::Source::Clipboard;
    record.appPID = app->pid;
    record.appName = app->name;
    record.sourceWindow = app->window;
    record.isSelectionWritable = false;

    // An application the registry does not know has no focused element to find.
    const AccessibleElementPtr element = co_await focusedElementIn(m_accessibility, app->pid);
    if (!element) {
        co_return record;
    }
    m_accessibility.setMessagingTimeout(element, captureTimeout);
    const std::optional<qint32> owner = co_await m_accessibility.processId(element);
    if (!owner || *owner != app->pid) {
        co_return std::nullopt;
    }
    const bool secure = co_await isSecureField(m_accessibility, element);
    if (secure) {
        co_return std::nullopt;
    }
    const std::optional<TextRange> range = co_await m_accessibility.selectedRange(element);
    if (!range) {
        co_return std::nullopt;
    }
    record.isSelectionWritable = co_await m_accessibility.isSelectedTextSettable(element);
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
        element = co_await focusedElementIn(m_accessibility, captured.appPID);
        if (!element) {
            co_return std::nullopt;
        }
        const std::optional<qint32> owner = co_await m_accessibility.processId(element);
        if (!owner || !captured.appPID || *owner != *captured.appPID) {
            co_return std::nullopt;
        }
        m_accessibility.setMessagingTimeout(element, readFieldTimeout);
    }
    const bool secure = co_await isSecureField(m_accessibility, element);
    if (secure) {
        co_return std::nullopt;
    }
    const std::optional<QString> value = co_await m_accessibility.text(element);
    if (!value) {
        co_return std::nullopt;
    }
    // Awaited on its own line: g++ 12 mishandles a co_await inside a braced initializer (the copied
    // text ends up without its reference and is freed under the caller).
    const std::optional<TextRange> range = co_await m_accessibility.selectedRange(element);
    co_return FieldState{*value, range};
}

} // namespace brevilox
