#include "capture/TextCaptureService.h"

#include "capture/AccessibilityTextTarget.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureError.h"
#include "base/LogCategories.h"
#include "platform/Keyboard.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <typeinfo>

namespace brevilox {
namespace {

// Log lines name the error's kind, never its text or the captured text.
const char *kindName(TextCaptureError::Kind kind)
{
    switch (kind) {
    case TextCaptureError::Kind::AppNoLongerFrontmost:
        return "application no longer in front";
    case TextCaptureError::Kind::AccessibilityNotTrusted:
        return "accessibility off";
    case TextCaptureError::Kind::NoFocusedElement:
        return "no focused element with a readable selection";
    case TextCaptureError::Kind::EmptySelection:
        return "nothing selected";
    case TextCaptureError::Kind::SecureField:
        return "password field";
    case TextCaptureError::Kind::WriteFailed:
        return "write failed";
    case TextCaptureError::Kind::CopiedForManualPaste:
        return "left on the clipboard for a manual paste";
    }
    return "unknown";
}

const char *sourceName(CapturedText::Source source)
{
    switch (source) {
    case CapturedText::Source::Accessibility:
        return "accessibility";
    case CapturedText::Source::Pasteboard:
        return "copy";
    case CapturedText::Source::Clipboard:
        return "insertion point";
    }
    return "unknown";
}

qint64 ms(Scheduler::Duration duration) { return qint64(duration.count()); }

} // namespace

TextCaptureService::Options TextCaptureService::defaultOptions(AccessibilityTextTarget &accessibility, Workspace &workspace,
                                                               const Keyboard *keyboard)
{
    Options options;
    options.frontmostPID = [&workspace]() -> std::optional<qint32> {
        if (const std::optional<RunningApplication> app = workspace.frontmostApplication()) {
            return app->pid;
        }
        return std::nullopt;
    };
    options.findInsertionPoint = [&accessibility] { return accessibility.findInsertionPoint(); };
    options.readField = [&accessibility](CapturedText captured) { return accessibility.readField(std::move(captured)); };
    options.frontmostOutsideAccessibility = [&accessibility] { return accessibility.frontmostIsOutsideAccessibility(); };
    if (keyboard) {
        options.keysReleased = [keyboard] { return PasteboardTextTarget::keysReleased(*keyboard); };
    }
    return options;
}

TextCaptureService::TextCaptureService(TextTarget &accessibility, TextTarget &pasteboard, Scheduler &scheduler, Options options)
    : m_accessibility(accessibility), m_pasteboard(pasteboard), m_scheduler(scheduler), m_options(std::move(options))
{
}

QCoro::Task<std::optional<CapturedText>> TextCaptureService::findInsertionPoint() const
{
    if (!m_options.findInsertionPoint) {
        co_return std::nullopt;
    }
    co_return co_await m_options.findInsertionPoint();
}

QCoro::Task<std::optional<FieldState>> TextCaptureService::readField(CapturedText captured) const
{
    if (!m_options.readField) {
        co_return std::nullopt;
    }
    co_return co_await m_options.readField(std::move(captured));
}

QCoro::Task<Scheduler::Duration> TextCaptureService::waitForKeyRelease()
{
    const Scheduler::Duration start = m_scheduler.now();
    if (!m_options.keysReleased) {
        co_return Scheduler::Duration(0);
    }
    while (!m_options.keysReleased()) {
        if (m_scheduler.now() - start >= m_options.keyReleaseLimit) {
            qCDebug(lcCapture) << "capture: keys still held after" << ms(m_options.keyReleaseLimit) << "ms, reading anyway";
            break;
        }
        co_await m_scheduler.sleep(m_options.keyReleaseInterval);
    }
    co_return m_scheduler.now() - start;
}

QCoro::Task<CapturedText> TextCaptureService::captureByAccessibility(int focusChecks)
{
    for (int check = 1;; ++check) {
        try {
            CapturedText record = co_await m_accessibility.capture();
            if (check > 1) {
                qCDebug(lcCapture) << "capture: the focus came back at look" << check;
            }
            co_return record;
        } catch (const TextCaptureError &error) {
            if (error.kind() != TextCaptureError::Kind::NoFocusedElement || check >= focusChecks) {
                throw;
            }
        }
        co_await m_scheduler.sleep(m_options.focusReturnInterval);
    }
}

QCoro::Task<CapturedText> TextCaptureService::capture(bool allowPasteboardFallback, MayCopy mayCopy)
{
    const Scheduler::Duration start = m_scheduler.now();
    // While the keys are down the hotkey's grab holds the focus: read only once it is over. The
    // icon's capture has no grab to wait for.
    Scheduler::Duration held{0};
    if (allowPasteboardFallback) {
        held = co_await waitForKeyRelease();
    }
    const int focusChecks = allowPasteboardFallback ? 1 + std::max(0, m_options.focusReturnChecks) : 1;

    std::optional<TextCaptureError> failure;
    // Only the hotkey's capture has somewhere else to go; the icon's comes from a selection that
    // accessibility reported, and reads it.
    const bool outside = allowPasteboardFallback && m_options.frontmostOutsideAccessibility &&
                         m_options.frontmostOutsideAccessibility();
    if (outside) {
        qCDebug(lcCapture) << "capture: the frontmost application is not one the accessibility registry knows, no look";
        failure = TextCaptureError::noFocusedElement();
    } else {
        try {
            CapturedText record = co_await captureByAccessibility(focusChecks);
            if (!record.text.isEmpty()) {
                qCDebug(lcCapture).nospace() << "capture: accessibility path, " << record.text.size()
                                             << " characters; keys held " << ms(held) << " ms, read in "
                                             << ms(m_scheduler.now() - start - held) << " ms";
                co_return record;
            }
            failure = TextCaptureError::noFocusedElement();
        } catch (const TextCaptureError &error) {
            failure = error;
        }
    }
    const Scheduler::Duration accessibilityDone = m_scheduler.now();

    switch (failure->kind()) {
    case TextCaptureError::Kind::AccessibilityNotTrusted:
    case TextCaptureError::Kind::EmptySelection:
    case TextCaptureError::Kind::SecureField:
        // A caret without a selection never turns into a simulated copy.
        qCDebug(lcCapture).nospace() << "capture: refused (" << kindName(failure->kind()) << "), no copy; keys held "
                                     << ms(held) << " ms, accessibility " << ms(accessibilityDone - start - held) << " ms";
        throw *failure;
    default:
        break;
    }
    if (!allowPasteboardFallback) {
        qCDebug(lcCapture).nospace() << "capture: accessibility gave " << kindName(failure->kind())
                                     << ", no copy allowed; " << ms(accessibilityDone - start) << " ms";
        throw TextCaptureError::noFocusedElement();
    }
    if (mayCopy && !co_await mayCopy()) {
        qCDebug(lcCapture).nospace() << "capture: accessibility gave " << kindName(failure->kind())
                                     << ", the copy was called off";
        throw TextCaptureError::noFocusedElement();
    }
    qCDebug(lcCapture).nospace() << "capture: accessibility gave " << kindName(failure->kind())
                                 << " after " << ms(accessibilityDone - start - held) << " ms (keys held " << ms(held)
                                 << " ms), falling back to the copy";
    try {
        CapturedText record = co_await m_pasteboard.capture();
        qCDebug(lcCapture).nospace() << "capture: copy path, " << record.text.size() << " characters in "
                                     << ms(m_scheduler.now() - accessibilityDone) << " ms";
        co_return record;
    } catch (const TextCaptureError &error) {
        qCDebug(lcCapture).nospace() << "capture: copy path gave " << kindName(error.kind()) << " after "
                                     << ms(m_scheduler.now() - accessibilityDone) << " ms";
        throw;
    }
}

QCoro::Task<std::optional<bool>> TextCaptureService::verifyChange(std::optional<FieldState> before, CapturedText captured,
                                                                  int checks, Scheduler::Duration interval)
{
    if (!before) {
        co_return std::nullopt;
    }
    for (int check = 0; check < checks; ++check) {
        if (check > 0) {
            co_await m_scheduler.sleep(interval);
        }
        const std::optional<FieldState> current = co_await readField(captured);
        if (!current) {
            co_return std::nullopt;
        }
        if (current->text != before->text || current->selection != before->selection) {
            co_return true;
        }
    }
    co_return false;
}

void TextCaptureService::requireFrontmost(const CapturedText &captured) const
{
    const std::optional<qint32> frontmost = m_options.frontmostPID ? m_options.frontmostPID() : std::nullopt;
    if (!frontmost || frontmost != captured.appPID) {
        qCDebug(lcCapture) << "apply: refused, the source application is no longer in front";
        throw TextCaptureError::appNoLongerFrontmost(captured.appName);
    }
}

QCoro::Task<> TextCaptureService::apply(QString text, CapturedText captured)
{
    if (!captured.appPID) {
        qCDebug(lcCapture) << "apply: refused, the record names no application";
        throw TextCaptureError::writeFailed();
    }
    requireFrontmost(captured);
    const Scheduler::Duration start = m_scheduler.now();

    // Writing back exactly what was captured would leave the field as it is: nothing to compare.
    std::optional<FieldState> before;
    if (captured.source == CapturedText::Source::Clipboard || text != captured.text) {
        before = co_await readField(captured);
    }

    if (captured.source != CapturedText::Source::Pasteboard && captured.isSelectionWritable) {
        bool written = false;
        try {
            co_await m_accessibility.apply(text, captured);
            written = true;
        } catch (const TextCaptureError &error) {
            if (error.kind() == TextCaptureError::Kind::SecureField) {
                qCDebug(lcCapture) << "apply: refused, password field";
                throw; // a password field is never pasted into
            }
            qCDebug(lcCapture).nospace() << "apply: accessibility write gave " << kindName(error.kind()) << " after "
                                         << ms(m_scheduler.now() - start) << " ms";
        } catch (const AppError &error) {
            // The target promises its own errors only; anything else still falls back to the paste.
            qCWarning(lcCapture).nospace() << "apply: accessibility write failed with " << error.domain() << " "
                                           << error.code();
        } catch (const std::exception &error) {
            qCWarning(lcCapture) << "apply: accessibility write failed with" << typeid(error).name();
        }
        if (written) {
            const std::optional<bool> changed =
                co_await verifyChange(before, captured, m_options.settleChecks, m_options.settleInterval);
            if (!changed || *changed) {
                qCDebug(lcCapture).nospace() << "apply: accessibility path, "
                                             << (changed ? "field changed" : "field not readable (counted as done)")
                                             << ", " << ms(m_scheduler.now() - start) << " ms";
                co_return;
            }
            qCDebug(lcCapture).nospace() << "apply: accessibility write left the field unchanged after "
                                         << ms(m_scheduler.now() - start) << " ms, falling back to the paste";
        } else if (before) {
            // A write that reported failure (e.g. it timed out) may still have landed: pasting then
            // would insert the text twice. Paste only when the field is seen unchanged or unreadable.
            // A failed write leaves the field as it was (the accessibility write is all or nothing),
            // so a short look is enough and the paste follows at once.
            const std::optional<bool> changed =
                co_await verifyChange(before, captured, m_options.failedWriteChecks, m_options.failedWriteInterval);
            if (changed && *changed) {
                qCDebug(lcCapture).nospace() << "apply: the failed accessibility write landed anyway, no paste; "
                                             << ms(m_scheduler.now() - start) << " ms";
                co_return;
            }
            qCDebug(lcCapture) << "apply: falling back to the paste";
        }
    } else {
        qCDebug(lcCapture).nospace() << "apply: paste path (record from " << sourceName(captured.source)
                                     << (captured.isSelectionWritable ? ")" : ", selection not writable)");
    }
    const Scheduler::Duration pasteStart = m_scheduler.now();
    try {
        co_await paste(std::move(text), std::move(captured), std::move(before));
    } catch (const TextCaptureError &error) {
        qCDebug(lcCapture).nospace() << "apply: paste gave " << kindName(error.kind()) << " after "
                                     << ms(m_scheduler.now() - pasteStart) << " ms";
        throw;
    }
    qCDebug(lcCapture).nospace() << "apply: pasted in " << ms(m_scheduler.now() - pasteStart) << " ms, "
                                 << ms(m_scheduler.now() - start) << " ms in all";
}

QCoro::Task<> TextCaptureService::paste(QString text, CapturedText captured, std::optional<FieldState> before)
{
    // The checks and verifications above can take most of a second; the paste goes wherever focus
    // is, so the source must still be in front.
    requireFrontmost(captured);
    co_await m_pasteboard.apply(text, captured);
    const std::optional<bool> changed =
        co_await verifyChange(before, captured, m_options.settleChecks, m_options.settleInterval);
    if (changed && !*changed) {
        throw TextCaptureError::writeFailed();
    }
}

} // namespace brevilox
