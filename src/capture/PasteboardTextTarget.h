#pragma once

#include "capture/TextTarget.h"
#include "base/Scheduler.h"
#include "platform/Accessibility.h"
#include "platform/Keyboard.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

namespace brevilox {

// Reads the frontmost application's selection with a simulated Ctrl+C and writes text with a
// simulated Ctrl+V, saving the pasteboard's items first and putting them back afterwards so that
// the user's clipboard survives. Every wait runs on the scheduler. The objects it is given must
// outlive it and every task it started.
//
// A terminal gets no copy chord: its selection is read from the selection it owns (PRIMARY), with
// no key posted and the clipboard untouched. A terminal that would turn any chord into a signal
// gets no paste chord either: the text is left on the clipboard (and as the selection) for the user
// to paste, and apply reports copiedForManualPaste.
//
// No chord is ever posted while the focused element is a password field, or an element whose role
// cannot be read (it cannot be told apart from one): capture and apply refuse with secureField.
class PasteboardTextTarget final : public TextTarget {
public:
    using Duration = Scheduler::Duration;

    // The held modifiers that would join a posted key (Super, which the chords never use, is left
    // out).
    static constexpr Qt::KeyboardModifiers modifierMask{Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier};
    static constexpr Duration pollInterval{15};
    // Keys are waited for at most this many polls.
    static constexpr int modifierReleasePolls = 40;
    // The pasteboard's change after the copy chord is waited for this long at most (the twenty
    // 15 ms polls of old); its change notification ends the wait sooner.
    static constexpr int changePolls = 20;
    static constexpr Duration changeDeadline = changePolls * pollInterval;
    static constexpr Qt::Key copyKey = Qt::Key_C;
    static constexpr Qt::Key pasteKey = Qt::Key_V;
    // After a paste the saved items come back once the target has read the pasted text, but never
    // sooner than the settle time (some targets read twice) and no later than the ceiling (a
    // target that never reads must not keep the user's clipboard away for long).
    static constexpr Duration pasteSettleTime{250};
    static constexpr Duration pasteRestoreCeiling{2000};

    PasteboardTextTarget(Pasteboard &pasteboard, Keyboard &keyboard, Accessibility &accessibility,
                         Workspace &workspace, Scheduler &scheduler);

    // Throws accessibilityNotTrusted (pasteboard untouched), secureField or emptySelection (also at
    // once when the copy key could not be posted: no copy can come then).
    QCoro::Task<CapturedText> capture() override;
    // Throws accessibilityNotTrusted (pasteboard untouched), appNoLongerFrontmost when the record's
    // application left the front before the paste, secureField when the focus is in a password
    // field, writeFailed when the keys were never released or the paste key could not be posted,
    // or copiedForManualPaste when the focused window takes no chord. The paste itself is not
    // confirmed: verification is the capture service's.
    QCoro::Task<> apply(QString text, CapturedText captured) override;

    // Puts `snapshot` back as the whole content (an empty snapshot leaves the pasteboard empty).
    static void restore(Pasteboard &pasteboard, const PasteboardSnapshot &snapshot);

    // Whether no modifier of the mask and no other key is held on `keyboard` now.
    static bool keysReleased(const Keyboard &keyboard);

    // True once no modifier of the mask and no other key is held, checking at once and after each
    // poll; false when they are still held after the last poll.
    QCoro::Task<bool> waitForKeyRelease();
    // True as soon as the change count differs from `from`: checked at once, then on every change
    // the pasteboard reports, and a last time at the deadline.
    QCoro::Task<bool> waitForChange(qint64 from);

private:
    QCoro::Task<CapturedText> captureTerminalSelection();
    CapturedText recordOfFrontmost(QString text) const;
    bool keysReleased() const { return keysReleased(m_keyboard); }
    // Whether the focused element is a password field or cannot be told apart from one. An
    // application that offers no focused element over accessibility is none.
    QCoro::Task<bool> focusMayBePasswordField();
    // False when the keyboard could not post the key (or dropped it): it will have no effect.
    bool postKey(Qt::Key key, Qt::KeyboardModifiers modifiers);
    // Restores only while the pasteboard still holds what our own step left there (change count
    // `ours`): newer content from the user or another application is left alone.
    void restoreIfUnchanged(const PasteboardSnapshot &snapshot, qint64 ours);

    Pasteboard &m_pasteboard;
    Keyboard &m_keyboard;
    Accessibility &m_accessibility;
    Workspace &m_workspace;
    Scheduler &m_scheduler;
};

} // namespace brevilox
