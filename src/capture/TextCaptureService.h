#pragma once

#include "capture/CapturedText.h"
#include "capture/FieldState.h"
#include "capture/TextTarget.h"
#include "base/Scheduler.h"

#include <functional>
#include <optional>

namespace brevilox {

class AccessibilityTextTarget;
class Keyboard;
class Workspace;

// The one object through which the panel reads the user's selection and writes a result back.
// Capture tries accessibility first and falls back to a simulated copy for some failures when the
// caller allows it; apply refuses when the source application left the front, writes through
// accessibility where the element allows it, verifies the write by re-reading the field, and falls
// back to a simulated paste when the field did not change.
//
// The hotkey's capture (the one that may fall back to the copy) begins once no key is held any
// more: on X11 the hotkey's key grab takes the focus from the application while the keys are down,
// so an accessibility lookup at the press finds no focused element (a GTK application reports its
// field unfocused until just after the release). After the release it gives the application a
// short while to report its focus again before it takes the copy path. It looks only in an
// application the accessibility registry knows: any other (a plain X toolkit program, a browser with
// its accessibility off, a terminal that is not on the bus) has no element to find, and goes
// straight to the copy.
//
// Each call stands alone; the service and everything it was given must outlive the calls it runs,
// and the caller must not start a second apply while one runs.
class TextCaptureService {
public:
    using FrontmostPID = std::function<std::optional<qint32>()>;
    using FindInsertionPoint = std::function<QCoro::Task<std::optional<CapturedText>>()>;
    using ReadField = std::function<QCoro::Task<std::optional<FieldState>>(CapturedText)>;
    // Whether no key at all is held (absent: never waited for).
    using KeysReleased = std::function<bool()>;
    // Awaited right before a simulated copy; false leaves the copy out.
    using MayCopy = std::function<QCoro::Task<bool>()>;
    // Whether the frontmost application is known to have no element to find (absent: never).
    using FrontmostOutsideAccessibility = std::function<bool()>;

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
        KeysReleased keysReleased{};
        // The keys are checked this often; a hotkey held longer than the limit (or a key stuck
        // down) no longer delays the capture, which then reads whatever it can.
        Scheduler::Duration keyReleaseInterval{15};
        Scheduler::Duration keyReleaseLimit{10000};
        // After the release: looks for the focused element again while none is found, before the
        // copy is taken (the application's focus comes back a few milliseconds after the grab).
        int focusReturnChecks = 10;
        Scheduler::Duration focusReturnInterval{15};
        // Asked once the keys are up, before any look: true sends the hotkey's capture straight to
        // the copy.
        FrontmostOutsideAccessibility frontmostOutsideAccessibility{};
    };

    // The platform defaults: the workspace's frontmost application, the accessibility target's
    // insertion point and field reader and its answer whether the frontmost application is outside
    // accessibility, and (with a keyboard) the wait for the keys' release.
    static Options defaultOptions(AccessibilityTextTarget &accessibility, Workspace &workspace,
                                  const Keyboard *keyboard = nullptr);

    TextCaptureService(TextTarget &accessibility, TextTarget &pasteboard, Scheduler &scheduler, Options options);

    // `allowPasteboardFallback` is the hotkey's capture: it may end in a simulated copy, which
    // waits for `mayCopy` (the caller's read of the clipboard, say) and is left out when it says
    // no; the capture then fails as the accessibility read did.
    QCoro::Task<CapturedText> capture(bool allowPasteboardFallback, MayCopy mayCopy = {});
    QCoro::Task<> apply(QString text, CapturedText captured);

    // Where a reply could be written after a failed capture (the panel calls it directly).
    QCoro::Task<std::optional<CapturedText>> findInsertionPoint() const;

private:
    // Waits until no key is held, or the limit; the time waited.
    QCoro::Task<Scheduler::Duration> waitForKeyRelease();
    // The accessibility capture; with `focusChecks` > 1, looked for again while no focused element
    // is found. Throws what the accessibility target throws.
    QCoro::Task<CapturedText> captureByAccessibility(int focusChecks);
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
