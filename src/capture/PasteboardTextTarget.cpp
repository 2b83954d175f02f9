#include "capture/PasteboardTextTarget.h"

#include "capture/AccessibilityTextTarget.h"
#include "capture/TextCaptureError.h"
#include "base/Completion.h"
#include "base/LogCategories.h"

namespace brevilox {

PasteboardTextTarget::PasteboardTextTarget(Pasteboard &pasteboard, Keyboard &keyboard, Accessibility &accessibility,
                                           Workspace &workspace, Scheduler &scheduler)
    : m_pasteboard(pasteboard), m_keyboard(keyboard), m_accessibility(accessibility), m_workspace(workspace),
      m_scheduler(scheduler)
{
}

void PasteboardTextTarget::restore(Pasteboard &pasteboard, const PasteboardSnapshot &snapshot)
{
    pasteboard.clear();
    if (!snapshot.isEmpty()) {
        pasteboard.writeItems(snapshot);
    }
}

void PasteboardTextTarget::restoreIfUnchanged(const PasteboardSnapshot &snapshot, qint64 ours)
{
    if (m_pasteboard.changeCount() == ours) {
        restore(m_pasteboard, snapshot);
    }
}

bool PasteboardTextTarget::keysReleased(const Keyboard &keyboard)
{
    // Not only the modifiers: on X11 any key still held (the hotkey's letter) swallows or alters
    // the posted one.
    return !(keyboard.heldModifiers() & modifierMask) && !keyboard.isAnyKeyDown();
}

QCoro::Task<bool> PasteboardTextTarget::focusMayBePasswordField()
{
    // Asked right before a chord, whatever the accessibility capture found earlier: the focus may
    // have come back to a password field since, and a copy key there would be typed into it. An
    // application the registry does not know offers no focused element: nothing to look for.
    const std::optional<RunningApplication> app = m_workspace.frontmostApplication();
    const AccessibleElementPtr element =
        co_await AccessibilityTextTarget::focusedElementIn(m_accessibility, app ? std::optional(app->pid) : std::nullopt);
    if (!element) {
        co_return false;
    }
    const Accessibility::Role role = co_await m_accessibility.role(element);
    co_return role == Accessibility::Role::PasswordField || role == Accessibility::Role::Unknown;
}

QCoro::Task<bool> PasteboardTextTarget::waitForKeyRelease()
{
    if (keysReleased()) {
        co_return true;
    }
    for (int poll = 0; poll < modifierReleasePolls; ++poll) {
        co_await m_scheduler.sleep(pollInterval);
        if (keysReleased()) {
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> PasteboardTextTarget::waitForChange(qint64 from)
{
    if (m_pasteboard.changeCount() != from) {
        co_return true;
    }
    // The clipboard reports the copy a few milliseconds after the chord: wake on that report, not
    // on the next poll. The deadline is the last poll's time, so the outcome is the poll's.
    Pasteboard &pasteboard = m_pasteboard;
    const Completion<bool> changed;
    const auto listener = QObject::connect(&pasteboard, &Pasteboard::changed, [&pasteboard, from, changed] {
        if (pasteboard.changeCount() != from) {
            changed.complete(true);
        }
    });
    const Scheduler::TimerId deadline = m_scheduler.singleShot(changeDeadline, [&pasteboard, from, changed] {
        changed.complete(pasteboard.changeCount() != from);
    });
    const bool result = co_await changed;
    QObject::disconnect(listener);
    m_scheduler.cancel(deadline);
    co_return result;
}

bool PasteboardTextTarget::postKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const bool pressed = m_keyboard.postKeyEvent(key, modifiers, true);
    m_keyboard.postKeyEvent(key, modifiers, false);
    return pressed;
}

CapturedText PasteboardTextTarget::recordOfFrontmost(QString text) const
{
    CapturedText record;
    record.text = std::move(text);
    record.source = CapturedText::Source::Pasteboard;
    if (const std::optional<RunningApplication> app = m_workspace.frontmostApplication()) {
        record.appPID = app->pid;
        record.appName = app->name;
        record.sourceWindow = app->window;
    }
    record.isSelectionWritable = false;
    return record;
}

QCoro::Task<CapturedText> PasteboardTextTarget::captureTerminalSelection()
{
    // Selecting text in a terminal makes it the terminal's PRIMARY selection. Only the front
    // application's own selection counts: anything else is not what the user means now.
    const std::optional<RunningApplication> app = m_workspace.frontmostApplication();
    if (!app) {
        throw TextCaptureError::emptySelection();
    }
    const std::optional<QString> text = co_await m_pasteboard.readSelectionOf(app->pid);
    if (!text || text->isEmpty()) {
        throw TextCaptureError::emptySelection();
    }
    co_return recordOfFrontmost(*text);
}

QCoro::Task<CapturedText> PasteboardTextTarget::capture()
{
    if (!m_accessibility.isProcessTrusted()) {
        throw TextCaptureError::accessibilityNotTrusted();
    }
    if (m_keyboard.clipboardChords() != Keyboard::ClipboardChords::Standard) {
        // A terminal takes Ctrl+C as an interrupt, and some pass even Ctrl+Shift+C on as one:
        // never post a copy into a terminal.
        qCDebug(lcCapture) << "copy: a terminal has the focus, reading its primary selection";
        CapturedText record = co_await captureTerminalSelection();
        co_return record;
    }
    const Duration start = m_scheduler.now();
    const PasteboardSnapshot saved = co_await m_pasteboard.snapshot();
    const qint64 before = m_pasteboard.changeCount();
    const Duration savedAt = m_scheduler.now();

    // With keys still held the copy would become another shortcut: post nothing. The pasteboard
    // is untouched then, so there is nothing to restore either.
    const bool keysReleased = co_await waitForKeyRelease();
    if (!keysReleased) {
        qCDebug(lcCapture) << "copy: keys still held after" << (modifierReleasePolls * pollInterval).count()
                           << "ms, no key posted";
        throw TextCaptureError::emptySelection();
    }
    const bool password = co_await focusMayBePasswordField();
    if (password) {
        qCDebug(lcCapture) << "copy: the focus is or may be a password field, no key posted";
        throw TextCaptureError::secureField();
    }
    const Duration posted = m_scheduler.now();
    if (!postKey(copyKey, Qt::ControlModifier)) {
        // No key reached the application: nothing will be copied, so nothing is waited for.
        qCDebug(lcCapture) << "copy: the copy key could not be posted";
        throw TextCaptureError::emptySelection();
    }

    const bool changed = co_await waitForChange(before);
    if (!changed) {
        // The target did not copy: the pasteboard still holds the user's own content.
        qCDebug(lcCapture) << "copy: the clipboard did not change within" << changeDeadline.count() << "ms";
        throw TextCaptureError::emptySelection();
    }
    const Duration copiedAt = m_scheduler.now();
    const qint64 copied = m_pasteboard.changeCount();
    const std::optional<QString> text = co_await m_pasteboard.readString();
    qCDebug(lcCapture).nospace() << "copy: snapshot " << (savedAt - start).count() << " ms, key wait "
                                 << (posted - savedAt).count() << " ms, clipboard changed after "
                                 << (copiedAt - posted).count() << " ms, read " << (m_scheduler.now() - copiedAt).count()
                                 << " ms";
    if (!text || text->isEmpty()) {
        qCDebug(lcCapture) << "copy: the copied content holds no text";
        restoreIfUnchanged(saved, copied);
        throw TextCaptureError::emptySelection();
    }

    CapturedText record = recordOfFrontmost(*text);
    restoreIfUnchanged(saved, copied);
    co_return record;
}

QCoro::Task<> PasteboardTextTarget::apply(QString text, CapturedText captured)
{
    if (!m_accessibility.isProcessTrusted()) {
        throw TextCaptureError::accessibilityNotTrusted();
    }
    if (m_keyboard.clipboardChords() == Keyboard::ClipboardChords::Untypable) {
        // No chord is safe to type there, and guessing one could interrupt the program in the
        // terminal. The text stays where the user can paste it: on the clipboard (no transient
        // marker, no restore: the user's own paste may come any time) and as the selection, which
        // such terminals paste with the middle button or Shift+Insert.
        m_pasteboard.clear();
        m_pasteboard.writeItems({PasteboardItem{PasteboardEntry{QString::fromLatin1(Pasteboard::stringType), text.toUtf8()}}});
        m_pasteboard.offerAsSelection(text);
        qCDebug(lcCapture) << "paste: the terminal takes no chord, the text is left on the clipboard";
        throw TextCaptureError::copiedForManualPaste();
    }

    const PasteboardSnapshot saved = co_await m_pasteboard.snapshot();
    m_pasteboard.clear();
    m_pasteboard.writeItems({PasteboardItem{
        PasteboardEntry{QString::fromLatin1(Pasteboard::stringType), text.toUtf8()},
        PasteboardEntry{QString::fromLatin1(Pasteboard::transientType), QByteArray()},
    }});
    const qint64 ours = m_pasteboard.changeCount();

    const bool keysReleased = co_await waitForKeyRelease();
    if (!keysReleased) {
        qCDebug(lcCapture) << "paste: keys still held, no key posted";
        restoreIfUnchanged(saved, ours);
        throw TextCaptureError::writeFailed();
    }
    // The waits above can take most of a second: a paste goes wherever focus is now, so it must
    // still be the record's application.
    if (captured.appPID) {
        const std::optional<RunningApplication> app = m_workspace.frontmostApplication();
        if (!app || app->pid != *captured.appPID) {
            qCDebug(lcCapture) << "paste: the source application left the front, no key posted";
            restoreIfUnchanged(saved, ours);
            throw TextCaptureError::appNoLongerFrontmost(captured.appName);
        }
    }
    const bool password = co_await focusMayBePasswordField();
    if (password) {
        qCDebug(lcCapture) << "paste: the focus is or may be a password field, no key posted";
        restoreIfUnchanged(saved, ours);
        throw TextCaptureError::secureField();
    }
    if (!postKey(pasteKey, Qt::ControlModifier)) {
        qCDebug(lcCapture) << "paste: the paste key could not be posted";
        restoreIfUnchanged(saved, ours);
        throw TextCaptureError::writeFailed();
    }

    // Putting the old content back before the target has read the pasted text would paste the
    // user's previous clipboard (possibly a secret) instead.
    const Duration pasted = m_scheduler.now();
    co_await m_scheduler.sleep(pasteSettleTime);
    while (!m_pasteboard.wasWrittenContentRead() && m_scheduler.now() - pasted < pasteRestoreCeiling) {
        co_await m_scheduler.sleep(std::min(pollInterval, pasteRestoreCeiling - (m_scheduler.now() - pasted)));
    }
    qCDebug(lcCapture).nospace() << "paste: posted, clipboard "
                                 << (m_pasteboard.wasWrittenContentRead() ? "read by the target" : "never read")
                                 << ", restored after " << (m_scheduler.now() - pasted).count() << " ms";
    restoreIfUnchanged(saved, ours);
}

} // namespace brevilox
