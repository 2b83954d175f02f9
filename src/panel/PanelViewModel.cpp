#include "panel/PanelViewModel.h"

#include "capture/TextCaptureError.h"
#include "core/Localization.h"
#include "core/ProcessingError.h"
#include "panel/AccessGate.h"

#include <QPointer>

#include <algorithm>

namespace brevilox {
namespace {

const QString kReply = QStringLiteral("reply");

} // namespace

PanelViewModel::PanelViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_selection(dependencies.selection),
      m_capabilityGate(dependencies.capabilityGate),
      m_captureService(dependencies.captureService),
      m_processor(dependencies.processor),
      m_pasteboard(dependencies.pasteboard),
      m_userDefaults(dependencies.userDefaults),
      m_keychain(dependencies.keychain),
      m_scheduler(dependencies.scheduler),
      m_ownPid(dependencies.ownPid),
      m_readClipboard(std::move(dependencies.readClipboard)),
      m_paneName(AccessibilityPaneName::current())
{
    if (!m_readClipboard) {
        Pasteboard &pasteboard = m_pasteboard;
        m_readClipboard = [&pasteboard] { return pasteboard.readString(); };
    }

    // Screens that observe only this object redraw when the command choice changes.
    connect(&m_selection, &CommandSelectionModel::selectedCommandChanged, this, &PanelViewModel::selectionChanged);
    connect(&m_selection, &CommandSelectionModel::selectedSubCommandsChanged, this, &PanelViewModel::selectionChanged);
    connect(&m_selection, &CommandSelectionModel::selectedModifiersChanged, this, &PanelViewModel::selectionChanged);
    connect(&m_selection, &CommandSelectionModel::selectedCommandChanged, this, [this] {
        updateCanRun();
        // The refresh runs after the assignment has finished, never inside it; quick changes
        // each refresh in order, with the command of their own change.
        const std::optional<QString> key = selectedCommandKey();
        QMetaObject::invokeMethod(this, [this, key] { refreshScreen(key); }, Qt::QueuedConnection);
    });
}

PanelViewModel::~PanelViewModel()
{
    if (m_generation) {
        m_generation->cancel();
    }
}

// --- hooks ---

void PanelViewModel::closePanel()
{
    if (m_closePanel) {
        m_closePanel();
    }
}

void PanelViewModel::requestLogin()
{
    if (m_requestLogin) {
        m_requestLogin();
    }
}

quint64 PanelViewModel::currentSessionNumber() const
{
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
    if (m_resultText == text) {
        return;
    }
    m_resultText = text;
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
    ++m_toastShowing;
    if (m_toastMessage == message) {
        return;
    }
    m_toastMessage = message;
    emit toastMessageChanged();
}

void PanelViewModel::setApplyMessage(const std::optional<QString> &message)
{
    if (m_applyMessage == message) {
        return;
    }
    m_applyMessage = message;
    emit applyMessageChanged();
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
    return m_captured.has_value() && m_selection.selectedCommand().has_value() && !m_isLoading;
}

void PanelViewModel::updateCanRun()
{
    const bool now = canRun();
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
    m_latestSession = sessionNumber;
    resetResult();
    setScreen(Screen::command());
    setCaptured(std::nullopt);
    setToastMessage(std::nullopt);
    setApplyMessage(std::nullopt);

    // After every wait a newer show or a close may have taken over: the stale start then writes
    // nothing, or its capture could land under the newer session's result.
    QPointer<PanelViewModel> self(this);
    const auto superseded = [&self, sessionNumber] { return !self || !self->isCurrent(sessionNumber); };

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

    const AccessGate gate{m_capabilityGate, m_userDefaults, m_keychain};
    const AccessGate::Outcome outcome = co_await gate.check();
    if (superseded()) {
        co_return;
    }
    if (outcome == AccessGate::Outcome::needsPermission) {
        setScreen(Screen::needPermission());
        co_return;
    }
    if (outcome == AccessGate::Outcome::needsSignIn) {
        setScreen(Screen::needLogin());
        co_return;
    }

    m_insertionPoint.reset();
    if (!captureSelection) {
        m_clipboardAtStart.reset();
        setScreen(Screen::empty());
        co_return;
    }
    if (fromIcon) {
        m_clipboardAtStart.reset();
    } else {
        std::optional<QString> clipboard = co_await m_readClipboard();
        if (superseded()) {
            co_return;
        }
        m_clipboardAtStart = std::move(clipboard);
    }

    std::optional<CapturedText> record;
    bool notTrusted = false;
    try {
        record = co_await m_captureService.capture(!fromIcon);
    } catch (const TextCaptureError &error) {
        notTrusted = error.kind() == TextCaptureError::Kind::accessibilityNotTrusted;
    } catch (...) {
        // Any other failure is silent: nothing captured.
    }
    if (superseded()) {
        co_return;
    }
    if (record) {
        // The panel never works on its own text.
        setCaptured(record->appPID == m_ownPid ? std::nullopt : record);
        refreshScreen(selectedCommandKey());
        co_return;
    }
    if (notTrusted) {
        setScreen(Screen::needPermission());
        co_return;
    }

    setCaptured(std::nullopt);
    if (!fromIcon) {
        std::optional<CapturedText> insertionPoint;
        try {
            insertionPoint = co_await m_captureService.findInsertionPoint();
        } catch (...) {
            // No usable field.
        }
        if (superseded()) {
            co_return;
        }
        m_insertionPoint = std::move(insertionPoint);
    }
    refreshScreen(selectedCommandKey());
}

void PanelViewModel::refreshScreen(const std::optional<QString> &commandKey)
{
    const Screen::Kind kind = m_screen.kind;
    if (kind != Screen::Kind::command && kind != Screen::Kind::empty && kind != Screen::Kind::commandPicker) {
        return;
    }
    syncReplySource(commandKey);
    if (m_screen.kind != Screen::Kind::commandPicker) {
        setScreen(m_captured ? Screen::command() : Screen::empty());
    }
}

void PanelViewModel::syncReplySource(const std::optional<QString> &commandKey)
{
    if (m_captured && m_captured->source != CapturedText::Source::clipboard) {
        return;
    }
    const std::optional<CapturedText> before = m_captured;
    std::optional<CapturedText> after;
    if (commandKey == kReply && m_clipboardAtStart && !m_clipboardAtStart->isEmpty()) {
        if (m_insertionPoint) {
            after = *m_insertionPoint;
            after->text = *m_clipboardAtStart;
        } else {
            CapturedText text;
            text.text = *m_clipboardAtStart;
            text.source = CapturedText::Source::clipboard;
            text.isAXSettable = false;
            after = text;
        }
    }
    setCaptured(after);
    if (after != before) {
        resetResult();
    }
}

void PanelViewModel::resetResult()
{
    cancelGeneration();
    m_lastRun.reset();
    m_lastGeneratedText.reset();
    setResultText(QString());
    setErrorMessage(std::nullopt);
}

void PanelViewModel::cancelGeneration()
{
    if (m_generation) {
        m_generation->cancel();
        m_generation.reset();
    }
    setLoading(false);
}

// --- runs ---

std::optional<PanelViewModel::RunSignature> PanelViewModel::makeRunSignature() const
{
    const std::optional<Command> &command = m_selection.selectedCommand();
    if (!command) {
        return std::nullopt;
    }
    RunSignature signature;
    signature.command = command->key;
    if (const std::optional<Command> sub = m_selection.currentSubCommand()) {
        signature.language = sub->key;
    }
    for (const TextModifier &modifier : requestModifiers(m_selection)) {
        QStringList keys = modifier.values;
        std::sort(keys.begin(), keys.end());
        signature.modifiers.insert(modifier.category, keys);
    }
    return signature;
}

QList<TextModifier> PanelViewModel::requestModifiers(const CommandSelectionModel &selection)
{
    QList<TextModifier> modifiers;
    const QMap<QueryCategory, QList<Query>> chosen = selection.modifiersForRequest();
    for (auto it = chosen.constBegin(); it != chosen.constEnd(); ++it) {
        TextModifier modifier{it.key().key, {}};
        for (const Query &query : it.value()) {
            modifier.values.append(query.key);
        }
        modifiers.append(modifier);
    }
    return modifiers;
}

void PanelViewModel::run(bool isRetake)
{
    const std::optional<Command> command = m_selection.selectedCommand();
    if (!m_captured || !command) {
        return;
    }
    if (m_selection.needsSubCommandSelection()) {
        setScreen(Screen::languagePicker());
        return;
    }
    // An answer the user edited is sent as edited.
    std::optional<QString> previousResult;
    if (isRetake && !m_resultText.isEmpty()) {
        previousResult = m_resultText;
    }
    // Kept before the reset clears it: a failed retake hands it back, so an edit stays an edit.
    const std::optional<QString> previousAnswer = m_lastGeneratedText;

    resetResult();
    setScreen(Screen::result());
    setLoading(true);
    setApplyMessage(std::nullopt);
    m_lastRun = makeRunSignature();

    CancellationToken token;
    m_generation = token;
    generate(token, command->key, m_captured->text, isRetake, previousResult, previousAnswer);
}

QCoro::Task<> PanelViewModel::generate(CancellationToken token, QString command, QString text, bool isRetake,
                                          std::optional<QString> previousResult,
                                          std::optional<QString> previousAnswer)
{
    QPointer<PanelViewModel> self(this);
    std::optional<QString> parameter;
    if (const std::optional<Command> sub = m_selection.currentSubCommand()) {
        parameter = sub->key;
    }
    const QList<TextModifier> modifiers = requestModifiers(m_selection);

    QString answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_processor.processText(command, parameter, text, modifiers, isRetake, previousResult, token);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled run (reset, new run, panel closed) never writes its late outcome.
    if (!self || token.isCancelled()) {
        co_return;
    }
    if (failure) {
        handleRunError(failure, previousResult, previousAnswer);
    } else if (answer.isEmpty()) {
        const QString message = localized(QStringLiteral("keyboard.result.error.generic"));
        if (previousResult) {
            restorePrevious(*previousResult, previousAnswer, message);
        } else {
            setErrorMessage(message);
        }
    } else {
        setResultText(answer);
        m_lastGeneratedText = answer;
    }
    setLoading(false);
}

void PanelViewModel::handleRunError(std::exception_ptr error, const std::optional<QString> &previousResult,
                                       const std::optional<QString> &previousAnswer)
{
    // The error's own description is never shown.
    QString message = localized(QStringLiteral("keyboard.result.error.generic"));
    try {
        std::rethrow_exception(error);
    } catch (const ProcessingError &processing) {
        if (processing.kind() == ProcessingError::Kind::notAuthenticated) {
            setScreen(Screen::needLogin());
            return;
        }
        if (processing.kind() == ProcessingError::Kind::rateLimited) {
            message = localized(QStringLiteral("keyboard.result.error.rateLimited"));
        }
    } catch (...) {
    }
    if (previousResult) {
        restorePrevious(*previousResult, previousAnswer, message);
    } else {
        setErrorMessage(message);
    }
}

void PanelViewModel::restorePrevious(const QString &previousResult, const std::optional<QString> &previousAnswer,
                                        const QString &message)
{
    setResultText(previousResult);
    m_lastGeneratedText = previousAnswer;
    showToast(message);
}

void PanelViewModel::autoRunIfReady()
{
    if (m_screen.kind == Screen::Kind::command && m_captured && m_captured->source != CapturedText::Source::clipboard) {
        run(false);
    }
}

void PanelViewModel::commitSelection()
{
    syncReplySource(selectedCommandKey());
    if (!m_captured) {
        setScreen(Screen::empty());
        return;
    }
    if (m_lastRun) {
        if (makeRunSignature() == m_lastRun) {
            setScreen(Screen::result()); // the cached answer again, no request
        } else if (m_lastGeneratedText && m_resultText != *m_lastGeneratedText) {
            setScreen(Screen::result()); // the user's edit stays, no request
        } else {
            run(false);
        }
        return;
    }
    if (m_captured->source != CapturedText::Source::clipboard && m_selection.selectedCommand()
        && !m_selection.needsSubCommandSelection()) {
        run(false);
    } else {
        setScreen(Screen::command());
    }
}

void PanelViewModel::handleEscape()
{
    switch (m_screen.kind) {
    case Screen::Kind::commandPicker:
    case Screen::Kind::modifierPicker:
        commitSelection();
        break;
    case Screen::Kind::languagePicker:
        setScreen(Screen::commandPicker());
        break;
    case Screen::Kind::command:
    case Screen::Kind::result:
    case Screen::Kind::empty:
    case Screen::Kind::needPermission:
    case Screen::Kind::needLogin:
        closePanel();
        break;
    }
}

void PanelViewModel::copyResult()
{
    if (m_resultText.isEmpty()) {
        return;
    }
    m_pasteboard.clear();
    m_pasteboard.writeItems({PasteboardItem{PasteboardEntry{QString::fromLatin1(Pasteboard::stringType), m_resultText.toUtf8()}}});
    showToast(localized(QStringLiteral("Copied")));
}

void PanelViewModel::showToast(const QString &message)
{
    setToastMessage(message);
    const quint64 showing = m_toastShowing;
    QPointer<PanelViewModel> self(this);
    // Only this showing is cleared: a newer toast, even with the same text, keeps its full time.
    m_scheduler.singleShot(kToastDuration, [self, showing] {
        if (self && self->m_toastShowing == showing) {
            self->setToastMessage(std::nullopt);
        }
    });
}

QCoro::Task<> PanelViewModel::applyResult()
{
    // The Apply button and its shortcut can both fire before the panel hides: one paste only.
    if (m_isApplying || !m_captured || m_resultText.isEmpty() || m_isLoading) {
        co_return;
    }
    m_isApplying = true;
    const quint64 session = currentSessionNumber();
    const QString text = m_resultText;
    const CapturedText target = *m_captured;
    QPointer<PanelViewModel> self(this);

    setApplyMessage(std::nullopt);
    if (m_hidePanel) {
        try {
            co_await m_hidePanel();
        } catch (...) {
            // Focus may not have come back; the capture service's own frontmost check decides.
        }
    }
    if (!self) {
        co_return;
    }
    if (!isCurrent(session)) {
        // Closed (or reopened on a new session) while hiding: the answer is no longer wanted.
        m_isApplying = false;
        co_return;
    }

    bool failed = false;
    std::optional<TextCaptureError> captureError;
    try {
        co_await m_captureService.apply(text, target);
    } catch (const TextCaptureError &error) {
        failed = true;
        captureError = error;
    } catch (...) {
        failed = true;
    }
    if (!self) {
        co_return;
    }
    m_isApplying = false;
    if (!isCurrent(session)) {
        // A newer session owns the panel now: neither close it nor show this session's message.
        co_return;
    }
    if (!failed) {
        closePanel();
        co_return;
    }
    if (captureError && captureError->kind() == TextCaptureError::Kind::appNoLongerFrontmost) {
        const QString appName = captureError->appName().value_or(localized(QStringLiteral("mac.apply.theApp")));
        setApplyMessage(localizedFormat(QStringLiteral("mac.apply.switchBack"), appName));
    } else if (captureError && captureError->kind() == TextCaptureError::Kind::copiedForManualPaste) {
        setApplyMessage(localized(QStringLiteral("mac.apply.copiedForTerminal")));
    } else {
        setApplyMessage(localized(QStringLiteral("mac.apply.failed")));
    }
    if (m_showPanel) {
        m_showPanel();
    }
}

} // namespace brevilox
