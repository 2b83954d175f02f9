#pragma once

#include "capture/CapturedText.h"
#include "capture/FieldState.h"
#include "capture/TextTarget.h"
#include "base/Scheduler.h"

#include <functional>
#include <optional>

namespace brevilox {

class AccessibilityTextTarget;
class Workspace;

// The one object through which the panel reads the user's selection and writes a result back.
// Capture tries accessibility first and falls back to a simulated copy for some failures when the
// caller allows it; apply refuses when the source application left the front, writes through
// accessibility where the element allows it, verifies the write by re-reading the field, and falls
// back to a simulated paste when the field did not change.
//
// Each call stands alone; the service and everything it was given must outlive the calls it runs,
// and the caller must not start a second apply while one runs.
class TextCaptureService {
public:
    using FrontmostPID = std::function<std::optional<qint32>()>;
    using FindInsertionPoint = std::function<QCoro::Task<std::optional<CapturedText>>()>;
    using ReadField = std::function<QCoro::Task<std::optional<FieldState>>(CapturedText)>;

    struct Options {
        FrontmostPID frontmostPID;
        FindInsertionPoint findInsertionPoint;
        ReadField readField;
        int settleChecks = 10;                        // field reads in one verification
        Scheduler::Duration settleInterval{60};       // pause before each read after the first
        // After a write that reported failure: a short look for a write that landed anyway (a
        // time-out), so that the paste then follows at once.
        int failedWriteChecks = 3;
        Scheduler::Duration failedWriteInterval{20};
    };

    // The platform defaults: the workspace's frontmost application, and the accessibility target's
    // insertion point and field reader.
    static Options defaultOptions(AccessibilityTextTarget &accessibility, Workspace &workspace);

    TextCaptureService(TextTarget &accessibility, TextTarget &pasteboard, Scheduler &scheduler, Options options);

    QCoro::Task<CapturedText> capture(bool allowPasteboardFallback);
    QCoro::Task<> apply(QString text, CapturedText captured);

    // Where a reply could be written after a failed capture (the panel calls it directly).
    QCoro::Task<std::optional<CapturedText>> findInsertionPoint() const;

private:
    // Changed (true), unchanged (false) or undetermined (absent: no before-state, or the field could
    // not be read; such a write counts as done, since no failure can be seen).
    QCoro::Task<std::optional<bool>> verifyChange(std::optional<FieldState> before, CapturedText captured, int checks,
                                                  Scheduler::Duration interval);
    QCoro::Task<std::optional<FieldState>> readField(CapturedText captured) const;
    // Throws appNoLongerFrontmost unless the record's application is in front.
    void requireFrontmost(const CapturedText &captured) const;
    QCoro::Task<> paste(QString text, CapturedText captured, std::optional<FieldState> before);

    TextTarget &m_accessibility;
    TextTarget &m_pasteboard;
    Scheduler &m_scheduler;
    Options m_options;
};

} // namespace brevilox
