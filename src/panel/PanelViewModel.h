#pragma once

#include "capture/AccessibilityPaneName.h"
#include "capture/CapturedText.h"
#include "capture/PlatformCapabilityGate.h"
#include "capture/TextCaptureService.h"
#include "core/catalogue/QueryCategory.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/auth/KeychainManager.h"
#include "base/Scheduler.h"
#include "core/catalogue/TextModifier.h"
#include "core/backend/TextProcessing.h"
#include "core/store/UserDefaultsManager.h"
#include "panel/PanelRunner.h"
#include "panel/PanelSessionStart.h"
#include "panel/PanelToastMessage.h"
#include "panel/PanelWriteBack.h"
#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace brevilox {

// The state behind the floating command panel, one instance for the life of the application.
// Every open of the panel starts a session (beginSession) that reloads the catalogue, checks the
// access gates and reads the user's selection; the panel screens only read this state and call its
// operations.
//
// The view model holds what the screens observe and moves between the screens; the work is done by
// its parts, which write this state: PanelSessionStart (session start and the reply source),
// PanelRunner (runs and the one-answer cache), PanelWriteBack (apply and copy) and
// PanelToastMessage (the toast and its time).
//
// Sessions are numbered by the panel's owner, which bumps the number on every show and close: a
// session start, or an apply, that finds its number superseded after a wait changes nothing more.
class PanelViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(brevilox::PanelViewModel::Screen screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString resultText READ resultText WRITE setResultText NOTIFY resultTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString shortcutDisplay READ shortcutDisplay WRITE setShortcutDisplay NOTIFY shortcutDisplayChanged)
    Q_PROPERTY(bool canRun READ canRun NOTIFY canRunChanged)

public:
    // What the panel shows.
    struct Screen {
        enum class Kind {
            ModifierPicker, // choose options of `category`
            Command,        // the captured text with the run button
            CommandPicker,
            LanguagePicker, // choose a sub-Command of the selected Command
            Result,
            Empty,          // nothing to work on
            NeedPermission, // accessibility trust is missing
            NeedLogin,      // no backend session
        };

        Kind kind = Kind::Command;
        std::optional<QueryCategory> category; // only for modifierPicker

        static Screen modifierPicker(QueryCategory category) { return {Kind::ModifierPicker, std::move(category)}; }
        static Screen command() { return {Kind::Command, {}}; }
        static Screen commandPicker() { return {Kind::CommandPicker, {}}; }
        static Screen languagePicker() { return {Kind::LanguagePicker, {}}; }
        static Screen result() { return {Kind::Result, {}}; }
        static Screen empty() { return {Kind::Empty, {}}; }
        static Screen needPermission() { return {Kind::NeedPermission, {}}; }
        static Screen needLogin() { return {Kind::NeedLogin, {}}; }

        // Two modifier pickers are equal when their categories have the same key.
        bool operator==(const Screen &) const = default;
    };

    // Identifies one run: the command, the chosen sub-command, and per modifier category the keys
    // of the chosen options sorted ascending (so the order of choosing does not matter).
    using RunSignature = PanelRunner::RunSignature;

    using ReadClipboard = PanelSessionStart::ReadClipboard;

    // What the view model works with; everything must outlive it and the tasks it started.
    struct Dependencies {
        CommandSelectionModel &selection; // its catalogue is the one each session loads
        PlatformCapabilityGate &capabilityGate;
        TextCaptureService &captureService;
        TextProcessing &processor;
        Pasteboard &pasteboard;           // copy writes here
        UserDefaultsManager &userDefaults;
        KeychainManager &keychain;
        Scheduler &scheduler;             // the toast's timer
        qint32 ownPid;                    // a capture from this process is never worked on
        ReadClipboard readClipboard = {}; // the clipboard's text; the pasteboard's string when unset
        bool signInConfigured = true;     // false: no identity service, the sign-in wall says so
    };

    explicit PanelViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~PanelViewModel() override;

    // --- what the owner answers (each unset until the owner sets it) ---
    // Orders the panel out and hands focus back to the source window; the apply waits for it.
    void setHidePanel(std::function<QCoro::Task<>()> hook) { m_writeBack.setHidePanel(std::move(hook)); }
    // The owner's current session number. Unset, the newest beginSession is the current one.
    void setCurrentSessionNumber(std::function<quint64()> hook) { m_currentSessionNumber = std::move(hook); }

    // The walls call these: they emit closeRequested and loginRequested.
    void closePanel();
    void requestLogin();

    // --- observed state ---
    Screen screen() const { return m_screen; }
    void setScreen(const Screen &screen);
    const std::optional<CapturedText> &captured() const { return m_captured; }
    void setCaptured(const std::optional<CapturedText> &captured);
    // The answer: as the run gave it, or as the user edited it on the result screen.
    QString resultText() const { return m_editedResultText ? m_editedResultText() : m_resultText; }
    void setResultText(const QString &text);
    // The user edited the answer; `current` reads it when it is used. Nothing keeps a copy per key:
    // with a copy held here, each key in the editor would copy the whole answer before changing it.
    void setEditedResultText(std::function<QString()> current);
    bool isResultTextEdited() const { return bool(m_editedResultText); }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString> &message);
    std::optional<QString> toastMessage() const { return m_toast.message(); }
    void setToastMessage(const std::optional<QString> &message);
    std::optional<QString> applyMessage() const { return m_applyMessage; }
    void setApplyMessage(const std::optional<QString> &message);
    // Why this session read nothing although the user asked (the focus is in a password field):
    // the empty wall says it instead of "nothing selected", for as long as the session lasts.
    std::optional<QString> refusalMessage() const { return m_refusalMessage; }
    void setRefusalMessage(const std::optional<QString> &message);
    QString shortcutDisplay() const { return m_shortcutDisplay; }
    bool isSignInConfigured() const { return m_signInConfigured; }
    void setShortcutDisplay(const QString &display);
    AccessibilityPaneName paneName() const { return m_paneName; }
    CommandSelectionModel &selection() const { return m_selection; }

    // A command can run: something is captured, a command is selected and no run is in flight.
    bool canRun() const;

    // --- session ---
    // Starts session `sessionNumber`: resets the previous one, loads the catalogue and the saved
    // choice, checks the gates and reads the selection (`fromIcon`: never from the clipboard and
    // never by a simulated copy; `captureSelection` false: nothing is read).
    QCoro::Task<> beginSession(quint64 sessionNumber, bool fromIcon, bool captureSelection);
    // After a capture and on every change of command: syncs the reply source, then shows the
    // command screen or the empty wall (the command picker stays).
    void refreshScreen(const std::optional<QString> &commandKey);
    // For "reply" with nothing selected, the clipboard's text at the session start becomes the
    // captured text; another command drops it. A real selection is never replaced.
    void syncReplySource(const std::optional<QString> &commandKey);
    // Forgets the run and its answer.
    void resetResult();
    // Stops the run in flight; its late answer or error is dropped.
    void cancelGeneration();

    // --- runs ---
    void run(bool isRetake);
    // A panel opened on a real selection runs the remembered command at once. With
    // `holdRequest` the screen switches to the run now and its request waits for
    // startHeldRequest(): the panel's first frame is not held up by building and sending it.
    void autoRunIfReady(bool holdRequest = false);
    void startHeldRequest();
    // After a pick: the cached answer, the user's edited answer, a new run or the command screen.
    void commitSelection();
    void handleEscape();
    std::optional<RunSignature> makeRunSignature() const;
    void copyResult();
    // The message shows for 1.6 s, unless a newer one replaces it first.
    void showToast(const QString &message);
    // Hides the panel, writes the answer back into the source application, then closes the panel or
    // shows it again with a message. A second apply while one runs is ignored.
    QCoro::Task<> applyResult();

    // The selection's modifiers as a request sends them: category key and the option keys in the
    // order they were chosen.
    static QList<TextModifier> requestModifiers(const CommandSelectionModel &selection);

    static constexpr Scheduler::Duration kToastDuration = PanelToastMessage::kDuration;

signals:
    void screenChanged();
    void capturedChanged();
    void resultTextChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void toastMessageChanged();
    void applyMessageChanged();
    void refusalMessageChanged();
    void shortcutDisplayChanged();
    void canRunChanged();
    // The command choice changed (forwarded from the selection model).
    void selectionChanged();
    // The panel's owner acts on these: close the panel (done, or the user closed it), open the
    // sign-in window, show the panel again after a failed apply (its message is set first).
    void closeRequested();
    void loginRequested();
    void showRequested();

private:
    // The parts write the state through the private setters and read the session number.
    friend class PanelSessionStart;
    friend class PanelRunner;
    friend class PanelWriteBack;

    void setLoading(bool loading);
    void updateCanRun();
    bool isCurrent(quint64 sessionNumber) const;
    quint64 currentSessionNumber() const;
    std::optional<QString> selectedCommandKey() const;

    CommandSelectionModel &m_selection;

    Screen m_screen;
    std::optional<CapturedText> m_captured;
    QString m_resultText;
    std::function<QString()> m_editedResultText; // set while the shown answer is the user's edit
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_applyMessage;
    std::optional<QString> m_refusalMessage;
    QString m_shortcutDisplay = QStringLiteral("⌃⌥M");
    AccessibilityPaneName m_paneName;
    bool m_canRun = false;
    bool m_signInConfigured = true;

    std::function<quint64()> m_currentSessionNumber;
    quint64 m_latestSession = 0; // the newest beginSession, for owners that number nothing

    PanelToastMessage m_toast;
    PanelSessionStart m_sessionStart;
    PanelWriteBack m_writeBack;
    // Last, so that it is destroyed first: a run in flight is cancelled while all else still stands.
    PanelRunner m_runner;
};

} // namespace brevilox

Q_DECLARE_METATYPE(brevilox::PanelViewModel::Screen)
