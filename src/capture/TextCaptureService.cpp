#include "capture/TextCaptureService.h"

#include "capture/AccessibilityTextTarget.h"
#include "capture/TextCaptureError.h"
#include "platform/Workspace.h"

namespace brevilox {

TextCaptureService::Options TextCaptureService::defaultOptions(AccessibilityTextTarget &accessibility, Workspace &workspace)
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

QCoro::Task<CapturedText> TextCaptureService::capture(bool allowPasteboardFallback)
{
    std::optional<TextCaptureError> failure;
    try {
        CapturedText record = co_await m_accessibility.capture();
        if (!record.text.isEmpty()) {
            co_return record;
        }
        failure = TextCaptureError::noFocusedElement();
    } catch (const TextCaptureError &error) {
        failure = error;
    }

    switch (failure->kind()) {
    case TextCaptureError::Kind::accessibilityNotTrusted:
    case TextCaptureError::Kind::emptySelection:
    case TextCaptureError::Kind::secureField:
        // A caret without a selection never turns into a simulated copy.
        throw *failure;
    default:
        break;
    }
    if (!allowPasteboardFallback) {
        throw TextCaptureError::noFocusedElement();
    }
    co_return co_await m_pasteboard.capture();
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
        throw TextCaptureError::appNoLongerFrontmost(captured.appName);
    }
}

QCoro::Task<> TextCaptureService::apply(QString text, CapturedText captured)
{
    if (!captured.appPID) {
        throw TextCaptureError::writeFailed();
    }
    requireFrontmost(captured);

    // Writing back exactly what was captured would leave the field as it is: nothing to compare.
    std::optional<FieldState> before;
    if (captured.source == CapturedText::Source::clipboard || text != captured.text) {
        before = co_await readField(captured);
    }

    if (captured.source != CapturedText::Source::pasteboard && captured.isSelectionWritable) {
        bool written = false;
        try {
            co_await m_accessibility.apply(text, captured);
            written = true;
        } catch (const TextCaptureError &error) {
            if (error.kind() == TextCaptureError::Kind::secureField) {
                throw; // a password field is never pasted into
            }
        } catch (...) {
            // Any other failure of the write falls back to the paste.
        }
        if (written) {
            const std::optional<bool> changed =
                co_await verifyChange(before, captured, m_options.settleChecks, m_options.settleInterval);
            if (!changed || *changed) {
                co_return;
            }
        } else if (before) {
            // A write that reported failure (e.g. it timed out) may still have landed: pasting then
            // would insert the text twice. Paste only when the field is seen unchanged or unreadable.
            // A failed write leaves the field as it was (the accessibility write is all or nothing),
            // so a short look is enough and the paste follows at once.
            const std::optional<bool> changed =
                co_await verifyChange(before, captured, m_options.failedWriteChecks, m_options.failedWriteInterval);
            if (changed && *changed) {
                co_return;
            }
        }
    }
    co_await paste(std::move(text), std::move(captured), std::move(before));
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
