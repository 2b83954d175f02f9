#include "panel/PanelSessionStart.h"

#include "capture/TextCaptureError.h"
#include "base/LogCategories.h"
#include "core/i18n/Localization.h"
#include "panel/PanelViewModel.h"

#include <QPointer>

#include <typeinfo>

namespace brevilox {
namespace {

const QString kReply = QStringLiteral("reply");

} // namespace

using Screen = PanelViewModel::Screen;

PanelSessionStart::PanelSessionStart(PanelViewModel &model, CommandSelectionModel &selection, AccessGate gate,
                                     TextCaptureService &captureService, qint32 ownPid, ReadClipboard readClipboard)
    : m_model(model),
      m_selection(selection),
      m_gate(gate),
      m_captureService(captureService),
      m_ownPid(ownPid),
      m_readClipboard(std::move(readClipboard))
{
}

QCoro::Task<> PanelSessionStart::begin(quint64 sessionNumber, bool fromIcon, bool captureSelection)
{
    // After every wait a newer show or a close may have taken over: the stale start then writes
    // nothing, or its capture could land under the newer session's result. The session start lives
    // inside the view model: while the model is there, so is `this`.
    QPointer<PanelViewModel> model(&m_model);
    const auto superseded = [&model, sessionNumber] { return !model || !model->isCurrent(sessionNumber); };

    PromptManager &prompts = m_selection.promptManager();
    co_await prompts.loadConfiguration();
    if (superseded()) {
        co_return;
    }
    prompts.refreshStylePreferencesIfNeeded();
    if (!m_selection.selectedCommand()) {
        m_selection.restoreSelection();
    }
    m_selection.pruneSubCommands();

    const AccessGate gate = m_gate; // in the frame: the check may outlive the view model
    const AccessGate::Outcome outcome = co_await gate.check();
    if (superseded()) {
        co_return;
    }
    if (outcome == AccessGate::Outcome::NeedsPermission) {
        resetSession();
        m_model.setScreen(Screen::needPermission());
        co_return;
    }
    if (outcome == AccessGate::Outcome::NeedsSignIn) {
        resetSession();
        m_model.setScreen(Screen::needLogin());
        co_return;
    }

    m_insertionPoint.reset();
    if (!captureSelection) {
        resetSession();
        m_clipboardAtStart.reset();
        m_model.setScreen(Screen::empty());
        co_return;
    }
    // The clipboard as it was before any copy of ours: read beside the capture, which reads
    // through accessibility first and waits for this read before it would ever simulate a copy.
    m_clipboardAtStart.reset();
    std::shared_ptr<ClipboardRead> clipboardRead;
    TextCaptureService::MayCopy mayCopy;
    if (!fromIcon) {
        clipboardRead = std::make_shared<ClipboardRead>();
        mayCopy = [clipboardRead, model, sessionNumber] { return copyAllowed(clipboardRead, model, sessionNumber); };
    }

    // Started before the clipboard read and before the last session's state is cleared: the
    // capture's accessibility read is the longest wait on another process, and the rest fits in it.
    QCoro::Task<CapturedText> capturing = m_captureService.capture(!fromIcon, mayCopy);
    if (clipboardRead) {
        readClipboardInto(m_readClipboard, clipboardRead);
    }
    resetSession();

    std::optional<CapturedText> record;
    bool notTrusted = false;
    bool passwordField = false;
    try {
        record = co_await std::move(capturing);
    } catch (const TextCaptureError &error) {
        notTrusted = error.kind() == TextCaptureError::Kind::AccessibilityNotTrusted;
        passwordField = error.kind() == TextCaptureError::Kind::SecureField;
        qCDebug(lcPanel) << "session" << sessionNumber << "captured nothing:" << error.code();
    } catch (const AppError &error) {
        // Nothing captured; the panel opens without a selection.
        qCWarning(lcPanel) << "session" << sessionNumber << "capture failed:" << error.domain() << error.code();
    } catch (const std::exception &error) {
        qCWarning(lcPanel) << "session" << sessionNumber << "capture failed:" << typeid(error).name();
    }
    if (superseded()) {
        qCDebug(lcPanel) << "session" << sessionNumber << "superseded while capturing";
        co_return;
    }
    if (clipboardRead) {
        co_await clipboardRead->done;
        if (superseded()) {
            co_return;
        }
        m_clipboardAtStart = clipboardRead->text;
    }
    if (passwordField) {
        // The user pressed the hotkey in a password field: say why nothing was read, and keep
        // saying it (a toast that went away would leave "nothing selected", which is not so).
        m_model.setRefusalMessage(localized(QStringLiteral("mac.panel.passwordField")));
    }
    if (record) {
        // The panel never works on its own text.
        m_model.setCaptured(record->appPID == m_ownPid ? std::nullopt : record);
        m_model.refreshScreen(m_model.selectedCommandKey());
        co_return;
    }
    if (notTrusted) {
        m_model.setScreen(Screen::needPermission());
        co_return;
    }

    m_model.setCaptured(std::nullopt);
    if (!fromIcon) {
        std::optional<CapturedText> insertionPoint;
        try {
            insertionPoint = co_await m_captureService.findInsertionPoint();
        } catch (const std::exception &error) {
            // No usable field: a reply is then only copied.
            qCWarning(lcPanel) << "session" << sessionNumber << "no insertion point:" << typeid(error).name();
        }
        if (superseded()) {
            co_return;
        }
        m_insertionPoint = std::move(insertionPoint);
    }
    m_model.refreshScreen(m_model.selectedCommandKey());
}

void PanelSessionStart::resetSession()
{
    // The last capture goes first: the command screen shown next would lay its text out again.
    m_model.setCaptured(std::nullopt);
    m_model.resetResult();
    m_model.setScreen(Screen::command());
    m_model.setToastMessage(std::nullopt);
    m_model.setApplyMessage(std::nullopt);
    m_model.setRefusalMessage(std::nullopt);
}

QCoro::Task<> PanelSessionStart::readClipboardInto(ReadClipboard read, std::shared_ptr<ClipboardRead> into)
{
    try {
        into->text = co_await read();
    } catch (const std::exception &error) {
        // No clipboard text then: the capture goes on without it.
        qCWarning(lcPanel) << "clipboard read failed:" << typeid(error).name();
    }
    into->done.complete(true);
}

QCoro::Task<bool> PanelSessionStart::copyAllowed(std::shared_ptr<ClipboardRead> read, QPointer<PanelViewModel> model,
                                                 quint64 sessionNumber)
{
    co_await read->done;
    co_return model && model->isCurrent(sessionNumber); // a stale start posts no copy keys
}

void PanelSessionStart::syncReplySource(const std::optional<QString> &commandKey)
{
    const std::optional<CapturedText> before = m_model.captured();
    if (before && before->source != CapturedText::Source::Clipboard) {
        return;
    }
    std::optional<CapturedText> after;
    if (commandKey == kReply && m_clipboardAtStart && !m_clipboardAtStart->isEmpty()) {
        if (m_insertionPoint) {
            after = *m_insertionPoint;
            after->text = *m_clipboardAtStart;
        } else {
            CapturedText text;
            text.text = *m_clipboardAtStart;
            text.source = CapturedText::Source::Clipboard;
            text.isSelectionWritable = false;
            after = text;
        }
    }
    m_model.setCaptured(after);
    if (after != before) {
        m_model.resetResult();
    }
}

} // namespace brevilox
