/*
 * Implements the panel view model by wiring its parts together: the constructor hands each part
 * the dependencies it needs and connects the toast and the selection model to this object's
 * signals. Most operations forward to PanelSessionStart, PanelRunner, PanelWriteBack or
 * PanelToastMessage, while the setters here store observed state and emit a change signal only
 * when the value really differs. canRun is cached in m_canRun and recomputed whenever the captured
 * text, the loading flag or the selected command changes.
 */
#include "panel/PanelViewModel.h"

namespace brevilox {
namespace {

// The clipboard's text as the pasteboard reads it, when the owner gives no reader of its own.
PanelViewModel::ReadClipboard clipboardReader(PanelViewModel::Dependencies &dependencies)
{
    // An owner's reader wins and is moved out of the dependencies; otherwise the lambda holds the
    // pasteboard by reference, which the Dependencies contract requires to outlive the view model.
    if (dependencies.readClipboard) {
        return std::move(dependencies.readClipboard);
    }
    Pasteboard &pasteboard = dependencies.pasteboard;
    return [&pasteboard] { return pasteboard.readString(); };
}

} // namespace

// Members are built in declaration order, so m_toast exists before the parts; clipboardReader
// moves readClipboard out of the by-value dependencies.
PanelViewModel::PanelViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_selection(dependencies.selection),
      m_paneName(AccessibilityPaneName::current()),
      m_signInConfigured(dependencies.signInConfigured),
      m_toast(dependencies.scheduler),
      m_sessionStart(*this, dependencies.selection,
                     AccessGate{dependencies.capabilityGate, dependencies.userDefaults, dependencies.keychain},
                     dependencies.captureService, dependencies.ownPid, clipboardReader(dependencies)),
      m_writeBack(*this, dependencies.captureService, dependencies.pasteboard),
      m_runner(*this, dependencies.selection, dependencies.processor)
{
    connect(&m_toast, &PanelToastMessage::messageChanged, this, &PanelViewModel::toastMessageChanged);

    // Screens that observe only this object redraw when the command choice changes.
    connect(&m_selection, &CommandSelectionModel::selectedCommandChanged, this, &PanelViewModel::selectionChanged);
    connect(&m_selection, &CommandSelectionModel::selectedSubCommandsChanged, this, &PanelViewModel::selectionChanged);
    connect(&m_selection, &CommandSelectionModel::selectedModifiersChanged, this, &PanelViewModel::selectionChanged);
    // canRun depends on the selected command, so it is recomputed here before the queued refresh.
    connect(&m_selection, &CommandSelectionModel::selectedCommandChanged, this, [this] {
        updateCanRun();
        // The refresh runs after the assignment has finished, never inside it; quick changes
        // each refresh in order, with the command of their own change.
        const std::optional<QString> key = selectedCommandKey();
        QMetaObject::invokeMethod(this, [this, key] { refreshScreen(key); }, Qt::QueuedConnection);
    });
}

PanelViewModel::~PanelViewModel() = default;

// --- owner ---

void PanelViewModel::closePanel()
{
    emit closeRequested();
}

void PanelViewModel::requestLogin()
{
    emit loginRequested();
}

quint64 PanelViewModel::currentSessionNumber() const
{
    // An owner hook, when set, decides; without it the last number passed to beginSession counts
    // as current.
    return m_currentSessionNumber ? m_currentSessionNumber() : m_latestSession;
}

bool PanelViewModel::isCurrent(quint64 sessionNumber) const
{
    return currentSessionNumber() == sessionNumber;
}

// --- observed state ---

void PanelViewModel::setScreen(const Screen &screen)
{
    if (m_screen == screen) {
        return;
    }
    m_screen = screen;
    emit screenChanged();
}

void PanelViewModel::setCaptured(const std::optional<CapturedText> &captured)
{
    if (m_captured == captured) {
        return;
    }
    m_captured = captured;
    emit capturedChanged();
    updateCanRun();
}

void PanelViewModel::setResultText(const QString &text)
{
    // While an edit is shown, a set answer replaces it and signals even if the text equals the
    // stored one, because the shown text came from the edit.
    if (m_editedResultText) {
        m_editedResultText = nullptr; // a set answer replaces the edit
    } else if (m_resultText == text) {
        return;
    }
    m_resultText = text;
    emit resultTextChanged();
}

void PanelViewModel::setEditedResultText(std::function<QString()> current)
{
    m_editedResultText = std::move(current);
    // resultText() now reads through the hook, so the stored text is cleared and the signal always
    // fires.
    m_resultText.clear(); // the answer before the edit is not needed again
    emit resultTextChanged();
}

void PanelViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading) {
        return;
    }
    m_isLoading = loading;
    emit isLoadingChanged();
    updateCanRun();
}

void PanelViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message) {
        return;
    }
    m_errorMessage = message;
    emit errorMessageChanged();
}

void PanelViewModel::setToastMessage(const std::optional<QString> &message)
{
    m_toast.setMessage(message);
}

void PanelViewModel::setApplyMessage(const std::optional<QString> &message)
{
    if (m_applyMessage == message) {
        return;
    }
    m_applyMessage = message;
    emit applyMessageChanged();
}

void PanelViewModel::setRefusalMessage(const std::optional<QString> &message)
{
    if (m_refusalMessage == message) {
        return;
    }
    m_refusalMessage = message;
    emit refusalMessageChanged();
}

void PanelViewModel::setShortcutDisplay(const QString &display)
{
    if (m_shortcutDisplay == display) {
        return;
    }
    m_shortcutDisplay = display;
    emit shortcutDisplayChanged();
}

bool PanelViewModel::canRun() const
{
    // E.g. with text captured and a command chosen, this turns false while a run loads and true
    // again when it ends.
    return m_captured.has_value() && m_selection.selectedCommand().has_value() && !m_isLoading;
}

void PanelViewModel::updateCanRun()
{
    const bool now = canRun();
    // Emits only on a real change, so callers may call this after any input changes.
    if (now != m_canRun) {
        m_canRun = now;
        emit canRunChanged();
    }
}

std::optional<QString> PanelViewModel::selectedCommandKey() const
{
    if (const std::optional<Command> &command = m_selection.selectedCommand()) {
        return command->key;
    }
    return std::nullopt;
}

// --- session ---

QCoro::Task<> PanelViewModel::beginSession(quint64 sessionNumber, bool fromIcon, bool captureSelection)
{
    // Recorded before the session start is called, so isCurrent already answers for this session
    // while it runs when the owner sets no hook.
    m_latestSession = sessionNumber;
    return m_sessionStart.begin(sessionNumber, fromIcon, captureSelection);
}

void PanelViewModel::refreshScreen(const std::optional<QString> &commandKey)
{
    const Screen::Kind kind = m_screen.kind;
    // Only the command, empty and command picker screens follow a command change; results, the
    // other pickers and the walls keep their screen.
    if (kind != Screen::Kind::Command && kind != Screen::Kind::Empty && kind != Screen::Kind::CommandPicker) {
        return;
    }
    syncReplySource(commandKey);
    // Checked after syncReplySource, which may change the captured text; the command picker stays
    // open, otherwise the screen follows whether anything is captured.
    if (m_screen.kind != Screen::Kind::CommandPicker) {
        setScreen(m_captured ? Screen::command() : Screen::empty());
    }
}

void PanelViewModel::syncReplySource(const std::optional<QString> &commandKey)
{
    m_sessionStart.syncReplySource(commandKey);
}

void PanelViewModel::resetResult()
{
    m_runner.reset();
}

void PanelViewModel::cancelGeneration()
{
    m_runner.cancel();
}

// --- runs ---

void PanelViewModel::run(bool isRetake)
{
    m_runner.run(isRetake);
}

void PanelViewModel::autoRunIfReady(bool holdRequest)
{
    m_runner.autoRunIfReady(holdRequest);
}

void PanelViewModel::startHeldRequest()
{
    m_runner.startHeldRequest();
}

void PanelViewModel::commitSelection()
{
    m_runner.commitSelection();
}

std::optional<PanelViewModel::RunSignature> PanelViewModel::makeRunSignature() const
{
    return m_runner.makeRunSignature();
}

QList<TextModifier> PanelViewModel::requestModifiers(const CommandSelectionModel &selection)
{
    return PanelRunner::requestModifiers(selection);
}

void PanelViewModel::handleEscape()
{
    // Escape on a command or modifier picker commits the choice, the language picker steps back to
    // the command picker, and every other screen closes the panel.
    switch (m_screen.kind) {
    case Screen::Kind::CommandPicker:
    case Screen::Kind::ModifierPicker:
        commitSelection();
        break;
    case Screen::Kind::LanguagePicker:
        setScreen(Screen::commandPicker());
        break;
    case Screen::Kind::Command:
    case Screen::Kind::Result:
    case Screen::Kind::Empty:
    case Screen::Kind::NeedPermission:
    case Screen::Kind::NeedLogin:
        closePanel();
        break;
    }
}

// --- write-back and toast ---

void PanelViewModel::copyResult()
{
    m_writeBack.copy();
}

void PanelViewModel::showToast(const QString &message)
{
    m_toast.show(message);
}

QCoro::Task<> PanelViewModel::applyResult()
{
    return m_writeBack.apply();
}

} // namespace brevilox
