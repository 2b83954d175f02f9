/*
 * Tests of PanelViewModel over a fake panel graph and a manual scheduler. Each test sets fake
 * workspace, accessibility, pasteboard, keychain and keyboard state, starts a session with
 * begin(), and then checks the screen, the captured text, the backend calls and the recorded
 * events. The fixture routes the model's close, show and hide hooks into one events list, so a
 * test can assert the order of hiding, writing back, showing and closing. Time moves only when a
 * test advances the scheduler, which lets timeouts, toasts and the wait for the panel to hide be
 * checked exactly. The session number lives in the fixture and reaches the model through a
 * callback, so bumping it mid-task makes a running start or apply stale.
 */
#include "panel/PanelViewModel.h"

#include "capture/AccessibilityTextTarget.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureError.h"
#include "core/auth/KeychainError.h"
#include "base/Completion.h"
#include "core/i18n/Localization.h"
#include "core/backend/ProcessingError.h"
#include "panel/PanelRootView.h"
#include "panel/PanelWallView.h"

#include "CoroutineTestHelpers.h"
#include "ManualScheduler.h"
#include "support/PanelGraph.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <stdexcept>
#include <variant>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using Kind = PanelViewModel::Screen::Kind;
using Outcome = test::FakeTextProcessing::Outcome;
using test::completion;
using test::error;

// Process id of the fake frontmost editor whose field is captured and written back to.
constexpr qint32 kEditorPid = 100;
// The panel's own process id, given both to the view model and to the fake workspace; a frontmost
// application or focused element with this id ends the session empty.
constexpr qint32 kOwnPid = 4242;

// Each test gets a fresh graph. The fakes are public members that tests change directly, and their
// logs (accessibility.log, pasteboard.log, keyboard.posted) are what the assertions read.
class PanelViewModelTest : public ::testing::Test, public test::PanelGraph<test::ManualScheduler> {
protected:
    PanelViewModelTest() : PanelGraph(Capture::OverFakes, kOwnPid)
    {
        // A stored sign-in mark plus a stored token, so by default the gate lets a session reach
        // the command screen; the gate table overrides both per case.
        defaults.setLoggedIn(true);
        secrets.items.insert(KeychainManager::kAccount, "token");
        workspace.pid = kOwnPid;
        // The editor is both frontmost and listed among the running applications, so a capture can
        // name it and later find it again.
        workspace.frontmost = RunningApplication{kEditorPid, QStringLiteral("Editor"), 7};
        workspace.applications << *workspace.frontmost;
        // The clipboard starts with text that differs from the selection, so a clipboard capture
        // ("Can we meet on Friday?") can be told apart from an accessibility one ("Hello wrold").
        pasteboard.externalWrite({test::FakePasteboard::textItem("Can we meet on Friday?")});
        // Key events are posted through the manual scheduler, so a simulated copy only happens
        // while a test advances the clock.
        keyboard.scheduler = &scheduler;
        focusOn("Hello wrold");

        QObject::connect(&model, &PanelViewModel::closeRequested, [this] { events << "close"; });
        // Records the apply message as it stands at the moment of showing ("-" when there is
        // none), so a test can prove the message was set before the show.
        QObject::connect(&model, &PanelViewModel::showRequested,
                         [this] { events << "show:" + model.applyMessage().value_or("-"); });
        // The hide hook sleeps for hideTime on the scheduler. An apply that awaits it cannot write
        // anything until the test moves the clock at least that far.
        model.setHidePanel([this]() -> QCoro::Task<> {
            events << "hide";
            co_await scheduler.sleep(hideTime);
        });
        // The model asks this callback for the current session on each check, so incrementing
        // `session` makes any task started earlier stale.
        model.setCurrentSessionNumber([this] { return session; });
    }

    // A text field of the editor with `selected` selected.
    std::shared_ptr<test::FakeElement> focusOn(const QString &selected)
    {
        // A fresh element in the editor's process replaces the focused one; tests keep the
        // returned pointer to change its role or write behaviour later.
        auto element = test::FakeAccessibility::element(kEditorPid);
        element->selectedText = selected;
        element->text = "Note: " + selected;
        // The range starts at 6, the length of "Note: ", so it covers exactly the selection:
        // "Hello wrold" gives {6, 11}, and an empty string gives a caret at 6.
        element->selectedRange = TextRange{6, selected.size()};
        // Write-backs land in the same events list as hide, show and close, so their order can be
        // asserted.
        element->onWrite = [this](const QString &text) { events << "write:" + text; };
        accessibility.focused = element;
        return element;
    }
    // The editor copies `text` when it receives the simulated copy.
    void copiesOnCtrlC(const QString &text)
    {
        // Only the key-down of the copy key triggers a write, so one simulated copy changes the
        // pasteboard once. externalWrite stands for the editor putting `text` there.
        keyboard.onPost = [this, text](const test::FakeKeyboard::Posted &posted) {
            if (posted.key == PasteboardTextTarget::copyKey && posted.keyDown) {
                pasteboard.externalWrite({test::FakePasteboard::textItem(text)});
            }
        };
    }

    // Runs a session start to its end, moving the clock as far as it needs.
    void begin(bool fromIcon = false, bool captureSelection = true)
    {
        // A new number for each start, so the model's current-session check matches this start and
        // no earlier one.
        ++session;
        // Up to 100 steps of 100ms, which is ten seconds of fake time. The loop stops as soon as
        // the start finishes, so the clock moves no further than the start needs.
        test::TaskProbe<bool> probe(completion(model.beginSession(session, fromIcon, captureSelection)));
        for (int step = 0; step < 100 && !probe.done(); ++step) {
            scheduler.advance(100ms);
        }
        // The start must finish inside the allowed steps and must not throw; either failure ends
        // the test here.
        ASSERT_TRUE(probe.done());
        ASSERT_FALSE(probe.threw());
        // A start can change the command and queue a refresh, so that refresh is delivered before
        // the test looks at the screen.
        settle();
    }
    // Delivers the queued refreshes that follow changes of command.
    static void settle() { QCoreApplication::processEvents(); }

    void choose(const QString &command, const QStringList &subCommands = {})
    {
        // The one-argument overload is used when no sub-command is given, so a command such as
        // translate is left without one.
        if (subCommands.isEmpty()) {
            selection.selectCommand(command);
        } else {
            selection.selectCommand(command, subCommands);
        }
        // The model refreshes on a queued call after a change of command, so screen and capture
        // are only current after this.
        settle();
    }
    Query option(const QString &category, const QString &key) const
    {
        // Looks for the option by key within its modifier category. A missing key fails the test
        // and returns a default Query, so the test goes on.
        for (const Query &query : prompts.modifierCategories().value(category).queries) {
            if (query.key == key) {
                return query;
            }
        }
        ADD_FAILURE() << "no option " << key.toStdString();
        return {};
    }
    // Runs the selected command on the captured text and lets the backend answer.
    void runAndAnswer(const QString &answer)
    {
        // A fresh run (false: not a retake). It must be loading before the fake processor answers
        // its latest call.
        model.run(false);
        ASSERT_TRUE(model.isLoading());
        processor.answer(answer);
    }
    Kind screen() const { return model.screen().kind; }
    bool pasteboardRead() const
    {
        // A string read and a full snapshot both count as touching the clipboard; the gate table
        // uses this to prove that a wall reads nothing.
        return pasteboard.log.contains("readString") || pasteboard.log.contains("snapshot");
    }

    // Starts at 0, so the first begin() uses session 1.
    quint64 session = 0;
    // How long the hide hook sleeps; ApplyHidesWritesAndCloses advances by exactly this before the
    // write can happen.
    Scheduler::Duration hideTime{50};
    QStringList events;
};

// --- the gate ---

TEST_F(PanelViewModelTest, GateTableDecidesTheWallBeforeAnythingIsRead)
{
    struct Case {
        // Whether the permission gate grants trust.
        bool trusted;
        // The stored sign-in mark in defaults.
        bool loggedIn;
        // Whether the keychain holds a token under KeychainManager::kAccount.
        bool token;
        Kind expected;
        bool keyringLocked = false;
    };
    // Trust is checked first. After that, either the sign-in mark or a readable token opens the
    // command screen. A locked keyring makes the token count for nothing, but it does not override
    // the mark.
    const std::vector<Case> cases = {
        {false, true, true, Kind::NeedPermission},
        {false, false, false, Kind::NeedPermission}, // the trust gate comes first
        {true, false, false, Kind::NeedLogin},
        {true, true, false, Kind::Command},
        {true, false, true, Kind::Command}, // signed out in the store, token still stored
        {true, true, true, Kind::Command},
        // A token nobody can read (locked keyring) grants nothing: the sign-in wall, whose sign-in
        // then says that the keyring is locked.
        {true, false, true, Kind::NeedLogin, true},
        {true, true, true, Kind::Command, true}, // the stored mark alone decides; the keyring is not asked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "trusted " << c.trusted << " loggedIn " << c.loggedIn << " token " << c.token
                                        << " locked " << c.keyringLocked);
        // Every case resets all four inputs, because the fixture is shared across the loop.
        gate.granted = c.trusted;
        secrets.locked = c.keyringLocked;
        defaults.setLoggedIn(c.loggedIn);
        if (c.token) {
            secrets.items.insert(KeychainManager::kAccount, "token");
        } else {
            secrets.items.remove(KeychainManager::kAccount);
        }
        store.setString(UserDefaultsManager::kAuthTokenStamp, QString::number(session)); // a fresh keychain read
        // Logs are cleared so the read checks below see only this case's start.
        accessibility.log.clear();
        pasteboard.log.clear();

        begin();

        EXPECT_EQ(screen(), c.expected);
        // On a wall, nothing is captured and neither accessibility nor the pasteboard is touched.
        // On the command screen, both have been read. Example: {true, false, true, NeedLogin,
        // true} is a wall, so `captured` is empty and both logs stay empty.
        const bool wall = c.expected != Kind::Command;
        EXPECT_EQ(model.captured().has_value(), !wall);
        EXPECT_EQ(accessibility.log.isEmpty(), wall);
        EXPECT_EQ(pasteboardRead(), !wall);
    }
}

TEST_F(PanelViewModelTest, CaptureThatFindsNoTrustShowsThePermissionWall)
{
    // The gate grants trust but the capture's own trust check fails, and it is the capture that
    // sends the session to the permission wall.
    accessibility.trusted = false; // the gate itself still says yes
    begin();
    EXPECT_EQ(screen(), Kind::NeedPermission);
    EXPECT_FALSE(model.captured());
}

// A password field is refused with a word to the user, and no key is ever typed into it: not at the
// capture, and not at a write-back after the focus moved into one.
TEST_F(PanelViewModelTest, PasswordFieldIsRefusedAloudAndGetsNoKey)
{
    // copiesOnCtrlC is armed so that a simulated copy would reveal the field's text if one were
    // posted.
    focusOn("hunter2")->role = Accessibility::Role::PasswordField;
    copiesOnCtrlC("hunter2");
    begin(/*fromIcon=*/false);
    EXPECT_EQ(screen(), Kind::Empty);
    EXPECT_FALSE(model.captured());
    // The refusal is reported as a message instead of silently ending empty.
    EXPECT_EQ(model.refusalMessage(), localized("mac.panel.passwordField"));

    // A second, ordinary field: this session captures and gets an answer normally.
    auto field = focusOn("Hello wrold");
    choose("rewrite");
    begin();
    runAndAnswer("Hello world");
    // The role is changed after the answer, so the apply meets a password field only at write
    // time.
    field->role = Accessibility::Role::PasswordField;
    test::TaskProbe<bool> apply(completion(model.applyResult()));
    for (int step = 0; step < 100 && !apply.done(); ++step) {
        scheduler.advance(100ms);
    }
    ASSERT_TRUE(apply.done());
    EXPECT_EQ(model.applyMessage(), localized("mac.panel.passwordField"));
    // keyboard.posted is never cleared in this test, so this one check covers both the capture and
    // the apply.
    EXPECT_TRUE(keyboard.posted.isEmpty());
}

// The refusal stays and is heard: the empty wall says it instead of "nothing selected" for as long
// as the session lasts (no timer takes it away), as an alert named by its text, which a screen
// reader announces when it shows. The next session that reads nothing is the plain empty wall again.
TEST_F(PanelViewModelTest, PasswordRefusalStaysOnTheWallAsAnAlert)
{
    // The root view shows whatever screen the model is on; its content is checked below.
    PanelRootView root(model, scheduler, [] {});
    root.show();
    const QString refusal = localized("mac.panel.passwordField");
    // Returns the visible label with exactly this text, or null; hidden labels do not count.
    const auto shownLabel = [&root](const QString &text) -> QLabel * {
        for (QLabel *label : root.findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text) {
                return label;
            }
        }
        return nullptr;
    };

    focusOn("hunter2")->role = Accessibility::Role::PasswordField;
    copiesOnCtrlC("hunter2");
    begin();
    // A minute of fake time passes, so any timer that would clear the refusal would already have
    // fired.
    scheduler.advance(60s);
    settle();
    ASSERT_EQ(screen(), Kind::Empty);
    // On the Empty screen the root's content is the wall view.
    auto *wall = qobject_cast<PanelWallView *>(root.content());
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->title(), refusal);
    // The plain "nothing selected" title is not shown alongside the refusal, and the refusal is
    // not shown as a toast.
    EXPECT_FALSE(shownLabel(localized("keyboard.empty.title")));
    EXPECT_FALSE(model.toastMessage());
    QLabel *message = shownLabel(refusal);
    ASSERT_TRUE(message);
    // The label's accessibility interface carries the refusal as both name and description with
    // the alert role, which is what a screen reader needs to announce it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(message);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
    EXPECT_EQ(accessible->text(QAccessible::Name), refusal);
    EXPECT_EQ(accessible->text(QAccessible::Description), refusal);

    // Picking a command on the wall leaves it standing: the reason has not changed.
    choose("shorten");
    EXPECT_EQ(screen(), Kind::Empty);
    EXPECT_TRUE(shownLabel(refusal));

    // A start that captures nothing clears the refusal, and the wall goes back to its plain title.
    begin(/*fromIcon=*/false, /*captureSelection=*/false);
    EXPECT_FALSE(model.refusalMessage());
    EXPECT_FALSE(shownLabel(refusal));
    EXPECT_TRUE(shownLabel(localized("keyboard.empty.title")));
}

// --- icon and hot-key sessions ---

TEST_F(PanelViewModelTest, HotkeySessionReadsTheClipboardAndMaySimulateACopy)
{
    // With no focused element, the hot-key start falls back to the clipboard: it posts a copy and
    // reads what the editor puts there.
    accessibility.focused.reset(); // nothing readable through accessibility
    copiesOnCtrlC("copied words");
    begin(/*fromIcon=*/false);

    ASSERT_TRUE(model.captured());
    EXPECT_EQ(model.captured()->text, "copied words");
    EXPECT_EQ(model.captured()->source, CapturedText::Source::Pasteboard);
    EXPECT_EQ(screen(), Kind::Command);
    EXPECT_TRUE(pasteboard.log.contains("readString"));
    // Keys were posted, which proves the copy was simulated and not merely read from the existing
    // clipboard.
    EXPECT_FALSE(keyboard.posted.isEmpty());
}

TEST_F(PanelViewModelTest, IconSessionNeverReadsTheClipboardCopiesOrLooksForAnInsertionPoint)
{
    accessibility.focused.reset();
    copiesOnCtrlC("copied words");
    choose("reply");
    begin(/*fromIcon=*/true);

    // The clipboard still holds "Can we meet on Friday?", yet nothing is captured, even though
    // reply is the command.
    EXPECT_FALSE(model.captured()); // no clipboard text even for "reply"
    EXPECT_EQ(screen(), Kind::Empty);
    EXPECT_TRUE(keyboard.posted.isEmpty());
    EXPECT_TRUE(pasteboard.log.isEmpty());
    // Exactly one focused-element query, which is the capture; no second lookup for an insertion
    // point.
    EXPECT_EQ(accessibility.log.count("focusedElement"), 1); // the capture only
}

TEST_F(PanelViewModelTest, HotkeyReplyWritesAtTheInsertionPoint)
{
    // An empty selection leaves a caret at 6 in the field.
    auto field = focusOn("");
    field->selectedRange = TextRange{6, 0}; // a caret
    choose("reply");
    begin();

    ASSERT_TRUE(model.captured());
    EXPECT_EQ(model.captured()->text, "Can we meet on Friday?");
    EXPECT_EQ(model.captured()->source, CapturedText::Source::Clipboard);
    // The text comes from the clipboard, but the pid and element come from the focused field, so a
    // later write-back targets the caret.
    EXPECT_EQ(model.captured()->appPID, kEditorPid);
    EXPECT_EQ(model.captured()->element, field);
    EXPECT_EQ(screen(), Kind::Command);
    EXPECT_TRUE(keyboard.posted.isEmpty()); // a caret never turns into a simulated copy
}

TEST_F(PanelViewModelTest, SessionsThatEndEmpty)
{
    // The panel's own text is never worked on.
    workspace.frontmost = RunningApplication{kOwnPid, QStringLiteral("Brevilox"), 9};
    // Both the frontmost application and the focused element belong to the panel itself.
    focusOn("own text")->pid = kOwnPid;
    begin();
    EXPECT_FALSE(model.captured());
    EXPECT_EQ(screen(), Kind::Empty);

    // The set-up hand-off reads nothing.
    workspace.frontmost = RunningApplication{kEditorPid, QStringLiteral("Editor"), 7};
    focusOn("Hello wrold");
    accessibility.log.clear();
    pasteboard.log.clear();
    choose("reply");
    // captureSelection=false: even with reply chosen and a field focused, the start reads neither
    // accessibility nor the clipboard.
    begin(/*fromIcon=*/false, /*captureSelection=*/false);
    EXPECT_EQ(screen(), Kind::Empty);
    EXPECT_FALSE(model.captured());
    EXPECT_TRUE(accessibility.log.isEmpty());
    EXPECT_TRUE(pasteboard.log.isEmpty());
}

// --- the reply rule ---

TEST_F(PanelViewModelTest, ReplyRuleTable)
{
    struct Case {
        const char *name;
        std::optional<QString> clipboard;
        // Whether a frontmost application exists; it only decides the captured appPID.
        bool frontmost; // whether an insertion point can be found
        std::optional<QString> expected;
    };
    // Only a clipboard holding a non-empty string gives a reply capture. QString() writes a text
    // item with an empty string; nullopt writes an empty snapshot.
    const std::vector<Case> cases = {
        {"clipboard text, insertion point", QStringLiteral("Ping?"), true, QStringLiteral("Ping?")},
        {"clipboard text, no insertion point", QStringLiteral("Ping?"), false, QStringLiteral("Ping?")},
        {"empty clipboard string", QString(), true, std::nullopt},
        {"no clipboard text", std::nullopt, true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.externalWrite(c.clipboard ? PasteboardSnapshot{test::FakePasteboard::textItem(*c.clipboard)}
                                             : PasteboardSnapshot{});
        // No focused element, so rewrite has nothing to capture and the session ends Empty.
        accessibility.focused.reset();
        if (c.frontmost) {
            workspace.frontmost = RunningApplication{kEditorPid, QStringLiteral("Editor"), 7};
        } else {
            workspace.frontmost.reset();
        }
        // Rewrite is chosen first, proving a non-reply start never takes the clipboard.
        choose("rewrite");
        begin();
        EXPECT_EQ(screen(), Kind::Empty);

        // Switching to reply after the start captures the clipboard text without a new begin().
        choose("reply");
        EXPECT_EQ(model.captured() ? std::optional(model.captured()->text) : std::nullopt, c.expected);
        EXPECT_EQ(screen(), c.expected ? Kind::Command : Kind::Empty);
        if (c.expected) {
            EXPECT_EQ(model.captured()->source, CapturedText::Source::Clipboard);
            // appPID follows the frontmost application and is empty when there is none.
            EXPECT_EQ(model.captured()->appPID, c.frontmost ? std::optional(kEditorPid) : std::nullopt);
        }

        choose("grammar"); // another command drops the clipboard text again
        EXPECT_FALSE(model.captured());
        EXPECT_EQ(screen(), Kind::Empty);
    }
}

TEST_F(PanelViewModelTest, ReplySourceKeepsItsResultForTheSameTextAndFollowsTheCommandUnderAPicker)
{
    // Neither a focused field nor a frontmost application exists, so reply takes the clipboard
    // text.
    accessibility.focused.reset();
    workspace.frontmost.reset();
    choose("reply");
    begin();
    ASSERT_TRUE(model.captured());
    runAndAnswer("Sure, Friday works.");

    // The same clipboard text again: the answer stays; on the result screen the screen stays too.
    model.syncReplySource(QStringLiteral("reply"));
    // The clipboard text is unchanged, so re-choosing reply keeps both the answer and the Result
    // screen.
    choose("reply");
    EXPECT_EQ(model.resultText(), "Sure, Friday works.");
    EXPECT_EQ(screen(), Kind::Result);

    // Under the command picker only the reply source follows the command.
    model.setScreen(PanelViewModel::Screen::commandPicker());
    // While the picker is open, the screen stays; only the clipboard capture is dropped, and the
    // answer goes with it.
    choose("rewrite");
    EXPECT_EQ(screen(), Kind::CommandPicker);
    EXPECT_FALSE(model.captured());
    EXPECT_EQ(model.resultText(), ""); // its removal forgets the answer
}

TEST_F(PanelViewModelTest, RealSelectionIsNeverReplacedByTheClipboard)
{
    choose("reply");
    begin();
    ASSERT_TRUE(model.captured());
    // The field selection wins over the clipboard even for reply.
    EXPECT_EQ(model.captured()->text, "Hello wrold");
    EXPECT_EQ(model.captured()->source, CapturedText::Source::Accessibility);
    // Leaving reply does not drop an accessibility capture, unlike a clipboard one.
    choose("grammar");
    EXPECT_EQ(model.captured()->text, "Hello wrold");
    EXPECT_EQ(screen(), Kind::Command);
}

// --- superseded sessions ---

TEST_F(PanelViewModelTest, SupersededSessionStartWritesNothingAfterItsWait)
{
    std::deque<Completion<std::optional<QString>>> clipboardReads;
    // A second model that shares the fakes but has its own clipboard reader. Each read appends a
    // Completion and waits on it, so the test decides when each session's read finishes: front()
    // is session 1's read and back() is the latest.
    PanelViewModel slowClipboard{PanelViewModel::Dependencies{
        selection, gate, captureService, processor, pasteboard, defaults, keychain, scheduler, kOwnPid,
        [&clipboardReads]() -> QCoro::Task<std::optional<QString>> {
            clipboardReads.emplace_back();
            const Completion<std::optional<QString>> read = clipboardReads.back();
            co_return co_await read;
        }}};
    // This model follows its own session counter, not the fixture's.
    quint64 current = 1;
    slowClipboard.setCurrentSessionNumber([&current] { return current; });

    // Session 1 has read the selection and waits for the clipboard; session 2 starts and captures
    // another selection.
    test::TaskProbe<bool> first(completion(slowClipboard.beginSession(1, false, true)));
    // Session 1 has started its clipboard read and is waiting on it.
    ASSERT_EQ(clipboardReads.size(), 1u);
    // Session 1 becomes stale before session 2 starts on a different selection.
    current = 2;
    focusOn("second selection");
    test::TaskProbe<bool> second(completion(slowClipboard.beginSession(2, false, true)));
    // Only session 2's read is completed; session 1 stays suspended.
    clipboardReads.back().complete(QStringLiteral("clip 2"));
    scheduler.advance(1s);
    ASSERT_TRUE(second.done());
    // Session 2 holds a real selection, so the auto run fires: one backend call.
    slowClipboard.autoRunIfReady();
    ASSERT_EQ(processor.calls.size(), 1u);
    // The count is noted so the test can show that session 1 makes no further accessibility reads
    // after it resumes.
    const int axCalls = accessibility.log.size();

    // Session 1 resumes: it reads nothing more and leaves session 2's state and run alone.
    focusOn("first selection");
    clipboardReads.front().complete(QStringLiteral("clip 1"));
    scheduler.advance(1s);
    ASSERT_TRUE(first.done());
    EXPECT_EQ(accessibility.log.size(), axCalls);
    ASSERT_TRUE(slowClipboard.captured());
    EXPECT_EQ(slowClipboard.captured()->text, "second selection");
    EXPECT_EQ(slowClipboard.screen().kind, Kind::Result);
    // Session 2's run is still in flight and its Result screen is intact.
    EXPECT_TRUE(slowClipboard.isLoading());
    processor.answer(QStringLiteral("Second answer"));
    EXPECT_EQ(slowClipboard.resultText(), "Second answer");

    // A close supersedes too: a start still waiting then shows nothing of what it read.
    current = 3;
    test::TaskProbe<bool> third(completion(slowClipboard.beginSession(3, false, true)));
    scheduler.advance(1s);
    // The counter moves on while session 3's read is pending, just as a close of the panel does.
    current = 4; // the close
    clipboardReads.back().complete(QStringLiteral("clip 3"));
    ASSERT_TRUE(third.done());
    EXPECT_FALSE(slowClipboard.captured());
    // Session 3's read text is not shown and no capture is kept.
    EXPECT_EQ(slowClipboard.screen().kind, Kind::Command);
}

TEST_F(PanelViewModelTest, TheCopyWaitsForTheClipboardReadAndAStaleStartPostsNone)
{
    struct Case {
        const char *name;
        bool closedDuringTheRead;
    };
    // Both cases start from the same state; only a close during the read differs.
    for (const Case c : {Case{"still current", false}, Case{"closed while reading", true}}) {
        SCOPED_TRACE(c.name);
        keyboard.posted.clear();
        accessibility.focused.reset(); // nothing readable through accessibility
        copiesOnCtrlC("copied words");
        Completion<std::optional<QString>> read;
        PanelViewModel slowClipboard{PanelViewModel::Dependencies{
            selection, gate, captureService, processor, pasteboard, defaults, keychain, scheduler, kOwnPid,
            [read]() -> QCoro::Task<std::optional<QString>> { co_return co_await read; }}};
        quint64 current = 1;
        slowClipboard.setCurrentSessionNumber([&current] { return current; });

        test::TaskProbe<bool> start(completion(slowClipboard.beginSession(1, false, true)));
        // After two seconds the start is still blocked on the clipboard read, and no copy has been
        // posted over the clipboard before it was read.
        scheduler.advance(2s); // the accessibility read has given up long since
        EXPECT_FALSE(start.done());
        EXPECT_TRUE(keyboard.posted.isEmpty()); // the clipboard is not read yet: no copy over it

        // The session goes stale while the read is still pending, before the copy step.
        if (c.closedDuringTheRead) {
            current = 2;
        }
        read.complete(QStringLiteral("what was there"));
        // Up to five more seconds of fake time for the copy and the capture that follows it.
        for (int step = 0; step < 50 && !start.done(); ++step) {
            scheduler.advance(100ms);
        }
        ASSERT_TRUE(start.done());
        // A stale start posts no copy and keeps nothing; a current one posts the copy and captures
        // what the editor copied.
        if (c.closedDuringTheRead) {
            EXPECT_TRUE(keyboard.posted.isEmpty());
            EXPECT_FALSE(slowClipboard.captured());
        } else {
            EXPECT_FALSE(keyboard.posted.isEmpty());
            ASSERT_TRUE(slowClipboard.captured());
            EXPECT_EQ(slowClipboard.captured()->text, "copied words");
        }
    }
}

// --- runs ---

TEST_F(PanelViewModelTest, RunSendsTheChoiceAndMapsEveryOutcome)
{
    const QString generic = localized("keyboard.result.error.generic");
    const QString rateLimited = localized("keyboard.result.error.rateLimited");
    struct Case {
        const char *name;
        // No outcome means the case cancels the run instead of answering it.
        std::optional<Outcome> outcome; // none: the run is cancelled first
        Kind screen;
        QString resultText;
        std::optional<QString> errorMessage;
    };
    // Mapping of outcomes: an answer fills the result; an empty answer, a refusal, an invalid
    // response, a network error or a foreign error give the generic message; rate limiting has its
    // own message; an expired session goes to the sign-in wall; a locked keyring shows the
    // keychain error's description; cancelling shows nothing.
    const std::vector<Case> cases = {
        {"answer", Outcome(QStringLiteral("Hello world")), Kind::Result, "Hello world", std::nullopt},
        {"empty answer", Outcome(QString()), Kind::Result, "", generic},
        {"rate limited", Outcome(error(ProcessingError::rateLimited())), Kind::Result, "", rateLimited},
        {"expired session", Outcome(error(ProcessingError::notAuthenticated())), Kind::NeedLogin, "", std::nullopt},
        {"refused", Outcome(error(ProcessingError::processingFailed("nope"))), Kind::Result, "", generic},
        {"invalid response", Outcome(error(ProcessingError::invalidResponse())), Kind::Result, "", generic},
        {"network", Outcome(error(ProcessingError::networkError(error(std::runtime_error("x"))))), Kind::Result, "",
         generic},
        {"foreign error", Outcome(error(std::runtime_error("boom"))), Kind::Result, "", generic},
        {"locked keyring", Outcome(error(KeychainError(KeychainError::Kind::Locked))), Kind::Result, "",
         KeychainError(KeychainError::Kind::Locked).description()},
        {"cancelled", std::nullopt, Kind::Result, "", std::nullopt},
    };
    // Translate with a sub-command and two tones, so the call must carry the parameter and both
    // modifiers in the order they were toggled.
    choose("translate", {"german"});
    selection.toggleQuery(option("tone", "friendly"), "tone");
    selection.toggleQuery(option("tone", "professional"), "tone");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh session, and the captured text is the same every time.
        begin();
        EXPECT_TRUE(model.canRun());
        model.run(false);
        EXPECT_EQ(screen(), Kind::Result);
        EXPECT_TRUE(model.isLoading());
        // While a run is loading, another run is not allowed.
        EXPECT_FALSE(model.canRun());
        const test::FakeTextProcessing::Call &call = processor.calls.back();
        EXPECT_EQ(call.command, "translate");
        EXPECT_EQ(call.parameter, QStringLiteral("german"));
        EXPECT_EQ(call.text, "Hello wrold");
        EXPECT_EQ(call.modifiers, (QList<TextModifier>{{"tone", {"friendly", "professional"}}}));
        EXPECT_FALSE(call.isRetry);
        EXPECT_EQ(call.previousResult, std::nullopt);

        if (c.outcome) {
            processor.answer(*c.outcome);
        } else {
            model.cancelGeneration();
            // Cancelling reaches the backend through the call's token.
            EXPECT_TRUE(call.cancel.isCancelled());
        }
        EXPECT_EQ(screen(), c.screen);
        EXPECT_FALSE(model.isLoading());
        EXPECT_EQ(model.resultText(), c.resultText);
        EXPECT_EQ(model.errorMessage(), c.errorMessage);
        // A normal run never reports through the toast; errors appear in errorMessage.
        EXPECT_EQ(model.toastMessage(), std::nullopt);
    }
}

TEST_F(PanelViewModelTest, RunWaitsForASubCommandAndForACapture)
{
    choose("translate");
    begin();
    model.run(false);
    // Translate without a language opens the language picker instead of calling the backend.
    EXPECT_EQ(screen(), Kind::LanguagePicker);
    EXPECT_TRUE(processor.calls.empty());

    choose("rewrite");
    // With nothing captured, run() does nothing.
    model.setCaptured(std::nullopt);
    model.run(false);
    EXPECT_TRUE(processor.calls.empty());
}

TEST_F(PanelViewModelTest, AutoRunOnlyOnARealSelectionOnTheCommandScreen)
{
    choose("rewrite");
    begin();
    model.autoRunIfReady();
    // A real selection on the command screen runs by itself.
    EXPECT_EQ(processor.calls.size(), 1u);

    accessibility.focused.reset();
    workspace.frontmost.reset();
    choose("reply");
    // Reply from the clipboard is captured but waits for the user, so the count stays at 1.
    begin(); // a clipboard reply waits for the user
    ASSERT_TRUE(model.captured());
    model.autoRunIfReady();
    EXPECT_EQ(processor.calls.size(), 1u);
}

TEST_F(PanelViewModelTest, ALateAnswerAfterANewRunIsDropped)
{
    choose("rewrite");
    begin();
    model.run(false);
    // The first call is kept so it can be answered late, after the second run.
    test::FakeTextProcessing::Call &first = processor.calls.front();
    model.run(false);
    // Starting a new run cancels the one in flight.
    EXPECT_TRUE(first.cancel.isCancelled());
    processor.answer(QStringLiteral("second"));
    // The late first answer arrives after the second and does not overwrite it.
    first.outcome.complete(QStringLiteral("first, late"));
    EXPECT_EQ(model.resultText(), "second");
}

TEST_F(PanelViewModelTest, ARunInFlightIsCancelledWhenTheViewModelGoes)
{
    // Its late answer must find nothing to write into.
    choose("rewrite");
    // A separate model over the same fakes, so it can be destroyed while the fixture's model lives
    // on.
    auto shortLived = std::make_unique<PanelViewModel>(PanelViewModel::Dependencies{
        selection, gate, captureService, processor, pasteboard, defaults, keychain, scheduler, kOwnPid});
    CapturedText captured;
    captured.text = QStringLiteral("Hello wrold");
    captured.appPID = kEditorPid;
    shortLived->setCaptured(captured);
    shortLived->run(false);
    ASSERT_EQ(processor.calls.size(), 1u);
    // The token is copied out before the model is destroyed, so its state can still be read
    // afterwards.
    const CancellationToken token = processor.calls.back().cancel;

    shortLived.reset();
    EXPECT_TRUE(token.isCancelled());
}

// --- the result cache ---

TEST_F(PanelViewModelTest, CommitShowsTheCachedAnswerForTheSameChoiceInAnyOrder)
{
    choose("rewrite");
    // Selected order is now professional, then friendly.
    selection.toggleQuery(option("tone", "professional"), "tone");
    selection.toggleQuery(option("tone", "friendly"), "tone");
    begin();
    runAndAnswer("Cached");

    model.setScreen(PanelViewModel::Screen::modifierPicker(prompts.modifierCategories().value("tone")));
    // Toggling professional twice moves it behind friendly; the set of options is the same but the
    // order differs.
    selection.toggleQuery(option("tone", "professional"), "tone"); // now friendly, professional
    selection.toggleQuery(option("tone", "professional"), "tone");
    // The same command and the same options in another order hit the cached answer, so no second
    // call is made.
    model.commitSelection();

    EXPECT_EQ(screen(), Kind::Result);
    EXPECT_EQ(model.resultText(), "Cached");
    EXPECT_EQ(processor.calls.size(), 1u);
}

TEST_F(PanelViewModelTest, CommitKeepsAnEditedAnswerAndRerunsAnUneditedOne)
{
    choose("rewrite");
    begin();
    runAndAnswer("First");

    // An answer edited by the user is kept when the choice changes, and no request is sent.
    model.setResultText("First, edited");
    model.setScreen(PanelViewModel::Screen::commandPicker());
    choose("grammar");
    model.commitSelection();
    EXPECT_EQ(screen(), Kind::Result);
    EXPECT_EQ(model.resultText(), "First, edited");
    EXPECT_EQ(processor.calls.size(), 1u);

    // Text equal to the received answer counts as unedited, so committing the picker reruns with
    // grammar and clears the result while loading.
    model.setResultText("First"); // back to the answer as received: nothing left to keep
    model.setScreen(PanelViewModel::Screen::commandPicker());
    model.commitSelection();
    ASSERT_EQ(processor.calls.size(), 2u);
    EXPECT_EQ(processor.calls.back().command, "grammar");
    EXPECT_EQ(model.resultText(), "");
    EXPECT_TRUE(model.isLoading());
}

TEST_F(PanelViewModelTest, CommitWithoutAPreviousRun)
{
    struct Case {
        const char *name;
        QString command;
        QStringList subCommands;
        bool clipboardReply;
        Kind expected;
        bool runs;
    };
    // A commit runs only with a real selection and a complete command. A missing sub-command or a
    // clipboard reply returns to the command screen without a call.
    const std::vector<Case> cases = {
        {"real selection", "rewrite", {}, false, Kind::Result, true},
        {"sub-command missing", "translate", {}, false, Kind::Command, false},
        {"sub-command chosen", "translate", {"french"}, false, Kind::Result, true},
        {"clipboard reply waits", "reply", {}, true, Kind::Command, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clipboardReply) {
            accessibility.focused.reset();
        } else {
            focusOn("Hello wrold");
        }
        choose(c.command, c.subCommands);
        begin();
        // The count before the commit, since the start may already have auto-run.
        const std::size_t calls = processor.calls.size();
        model.setScreen(PanelViewModel::Screen::commandPicker());
        model.commitSelection();
        EXPECT_EQ(screen(), c.expected);
        EXPECT_EQ(processor.calls.size(), calls + (c.runs ? 1 : 0));
    }

    // Nothing captured: the empty wall.
    focusOn(""); // a caret only
    choose("grammar");
    begin();
    model.setScreen(PanelViewModel::Screen::commandPicker());
    model.commitSelection();
    EXPECT_EQ(screen(), Kind::Empty);
}

// --- Escape ---

TEST_F(PanelViewModelTest, EscapeOnEveryScreen)
{
    using Screen = PanelViewModel::Screen;
    struct Case {
        Screen screen;
        bool closes;
        Kind after;
    };
    // Plain screens close on Escape and keep their kind. The command and modifier pickers commit,
    // and with nothing captured in this test that leads to Empty. The language picker steps back
    // to the command picker without committing.
    const std::vector<Case> cases = {
        {Screen::command(), true, Kind::Command},
        {Screen::result(), true, Kind::Result},
        {Screen::empty(), true, Kind::Empty},
        {Screen::needPermission(), true, Kind::NeedPermission},
        {Screen::needLogin(), true, Kind::NeedLogin},
        {Screen::commandPicker(), false, Kind::Empty}, // commits: nothing captured
        {Screen::modifierPicker(prompts.modifierCategories().value("tone")), false, Kind::Empty},
        {Screen::languagePicker(), false, Kind::CommandPicker}, // back, without committing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.screen.kind));
        events.clear();
        model.setScreen(c.screen);
        model.handleEscape();
        EXPECT_EQ(events.contains("close"), c.closes);
        EXPECT_EQ(screen(), c.after);
    }
    // No case in the table, including the commits, calls the backend, since nothing was captured.
    EXPECT_TRUE(processor.calls.empty());
}

// --- copy and toast ---

TEST_F(PanelViewModelTest, CopyWritesPlainTextAndToastsForOnePointSixSeconds)
{
    choose("rewrite");
    begin();
    pasteboard.log.clear();
    // With no answer, copying touches neither the pasteboard nor the toast.
    model.copyResult(); // nothing to copy
    EXPECT_TRUE(pasteboard.log.isEmpty());
    EXPECT_EQ(model.toastMessage(), std::nullopt);

    runAndAnswer("Copy me");
    model.copyResult();
    // The pasteboard is cleared before the write, so it holds only the plain-text item afterwards.
    EXPECT_EQ(pasteboard.log, (QStringList{"clear", "writeItems"}));
    EXPECT_EQ(pasteboard.items, PasteboardSnapshot{test::FakePasteboard::textItem("Copy me")});
    EXPECT_EQ(model.toastMessage(), localized("Copied"));
    // The toast lasts 1600ms: still shown at 1599ms, gone at 1600ms.
    scheduler.advance(1599ms);
    EXPECT_EQ(model.toastMessage(), localized("Copied"));
    scheduler.advance(1ms);
    EXPECT_EQ(model.toastMessage(), std::nullopt);
}

TEST_F(PanelViewModelTest, ANewerToastKeepsItsFullTime)
{
    // The second pass reuses the first toast's text, so the timer restarts even when the text is
    // the same.
    for (const QString &second : {QStringLiteral("Second"), QStringLiteral("First")}) {
        SCOPED_TRACE(second.toStdString());
        model.showToast("First");
        scheduler.advance(1000ms);
        model.showToast(second);
        // At 1600ms the first toast's time is up, but the second, shown at 1000ms, is still on.
        scheduler.advance(600ms); // the first toast's time is up
        EXPECT_EQ(model.toastMessage(), second);
        scheduler.advance(999ms);
        EXPECT_EQ(model.toastMessage(), second);
        // Gone at 2600ms, a full 1600ms after the second toast was shown.
        scheduler.advance(1ms);
        EXPECT_EQ(model.toastMessage(), std::nullopt);
    }
}

// --- apply ---

TEST_F(PanelViewModelTest, ApplyHidesWritesAndCloses)
{
    choose("rewrite");
    begin();
    runAndAnswer("Hello world");
    events.clear();

    test::TaskProbe<bool> apply(completion(model.applyResult()));
    EXPECT_EQ(events, QStringList{"hide"}); // the write waits for the panel to hide
    // The hide's sleep ends first, then one second more lets the write and the close finish.
    scheduler.advance(hideTime);
    scheduler.advance(1s);
    ASSERT_TRUE(apply.done());
    // Strict order: hide, then write, then close; no show, because the write landed.
    EXPECT_EQ(events, (QStringList{"hide", "write:Hello world", "close"}));
    EXPECT_EQ(model.applyMessage(), std::nullopt);
}

TEST_F(PanelViewModelTest, FailedApplyShowsThePanelAgainWithItsMessage)
{
    struct Case {
        const char *name;
        // Who is frontmost once the panel has hidden; another application means the user switched
        // away.
        std::optional<RunningApplication> frontmostAfterHide;
        std::optional<QString> capturedAppName;
        QString message;
        Keyboard::ClipboardChords chords = Keyboard::ClipboardChords::Standard;
    };
    // A different process from the editor, so the apply sees that the user switched away.
    const RunningApplication other{555, QStringLiteral("Mail"), 8};
    const std::vector<Case> cases = {
        {"switched away", other, QStringLiteral("Editor"), localizedFormat("mac.apply.switchBack", QStringLiteral("Editor"))},
        {"switched away, nameless app", other, std::nullopt,
         localizedFormat("mac.apply.switchBack", localized("mac.apply.theApp"))},
        {"write failed", RunningApplication{kEditorPid, QStringLiteral("Editor"), 7}, QStringLiteral("Editor"),
         localized("mac.apply.failed")},
        {"terminal without paste keys", RunningApplication{kEditorPid, QStringLiteral("XTerm"), 7},
         QStringLiteral("XTerm"), localized("mac.apply.copiedForTerminal"), Keyboard::ClipboardChords::Untypable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The captured application's name, which may be absent, feeds the switch-back message; a
        // nameless application falls back to a generic wording.
        workspace.frontmost = RunningApplication{kEditorPid, c.capturedAppName, 7};
        auto field = focusOn("Hello wrold");
        // Neither the accessibility write nor the paste lands, so every route fails.
        field->writesLand = false; // the field never changes, so neither write nor paste lands
        field->writeResults = {false};
        choose("rewrite");
        begin();
        runAndAnswer("Hello world");
        events.clear();
        workspace.frontmost = c.frontmostAfterHide;
        // Untypable chords model a terminal that cannot take the paste keys, which gives the
        // copied-for-terminal message.
        keyboard.chords = c.chords;

        test::TaskProbe<bool> apply(completion(model.applyResult()));
        for (int step = 0; step < 100 && !apply.done(); ++step) {
            scheduler.advance(100ms);
        }
        ASSERT_TRUE(apply.done());
        // The last event is the show carrying this case's message, so the message existed before
        // the panel was shown.
        EXPECT_EQ(events.last(), "show:" + c.message); // the message is set before the panel shows
        EXPECT_FALSE(events.contains("close"));
        EXPECT_EQ(screen(), Kind::Result);
        // A failed apply keeps the Result screen and the answer for another try.
        EXPECT_EQ(model.resultText(), "Hello world");
    }
}

TEST_F(PanelViewModelTest, ApplyDoesNothingWithoutAFinishedAnswer)
{
    choose("rewrite");
    begin();
    // Three applies in turn: one before any answer, one while loading, and one after the capture
    // is gone.
    test::TaskProbe<bool> empty(completion(model.applyResult())); // no answer yet
    model.run(false);
    test::TaskProbe<bool> loading(completion(model.applyResult()));
    processor.answer(QStringLiteral("Hello world"));
    model.setCaptured(std::nullopt);
    test::TaskProbe<bool> uncaptured(completion(model.applyResult()));
    // All three end at once without hiding the panel or writing anything.
    EXPECT_TRUE(empty.done() && loading.done() && uncaptured.done());
    EXPECT_TRUE(events.isEmpty());
}

// --- mends ---

TEST_F(PanelViewModelTest, FailedRetakeBringsTheEditedTextBackAndKeepsTheBackendAnswer)
{
    const QString generic = localized("keyboard.result.error.generic");
    struct Case {
        const char *name;
        Outcome outcome;
        QString toast;
    };
    const std::vector<Case> cases = {
        {"empty answer", Outcome(QString()), generic},
        {"rate limited", Outcome(error(ProcessingError::rateLimited())), localized("keyboard.result.error.rateLimited")},
        {"refused", Outcome(error(ProcessingError::processingFailed("no"))), generic},
        {"network", Outcome(error(ProcessingError::networkError(error(std::runtime_error("x"))))), generic},
        {"foreign error", Outcome(error(std::runtime_error("boom"))), generic},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        choose("rewrite");
        begin();
        runAndAnswer("Backend answer");
        model.setResultText("Edited answer");

        // A retake sends the user's edited text as previousResult and marks the call as a retry.
        model.run(/*isRetake=*/true);
        EXPECT_TRUE(processor.calls.back().isRetry);
        EXPECT_EQ(processor.calls.back().previousResult, QStringLiteral("Edited answer"));
        processor.answer(c.outcome);

        EXPECT_EQ(screen(), Kind::Result);
        EXPECT_FALSE(model.isLoading());
        // A failed retake brings back the edited text and reports the failure only as a toast, not
        // as errorMessage.
        EXPECT_EQ(model.resultText(), "Edited answer");
        EXPECT_EQ(model.errorMessage(), std::nullopt);
        EXPECT_EQ(model.toastMessage(), c.toast);
        // The toast clears after the standard duration, like any other toast.
        scheduler.advance(PanelViewModel::kToastDuration);
        EXPECT_EQ(model.toastMessage(), std::nullopt);

        // The edit is still known as an edit: another choice keeps it without a request.
        const std::size_t calls = processor.calls.size();
        model.setScreen(PanelViewModel::Screen::commandPicker());
        choose("grammar");
        model.commitSelection();
        EXPECT_EQ(model.resultText(), "Edited answer");
        EXPECT_EQ(processor.calls.size(), calls);
    }
}

TEST_F(PanelViewModelTest, RetakeThatExpiresOrIsCancelledRestoresNothing)
{
    choose("rewrite");
    begin();
    runAndAnswer("Backend answer");
    model.run(true);
    // An expired session during a retake goes to the sign-in wall and brings nothing back.
    processor.answer(error(ProcessingError::notAuthenticated()));
    EXPECT_EQ(screen(), Kind::NeedLogin);
    EXPECT_EQ(model.resultText(), "");
    EXPECT_EQ(model.toastMessage(), std::nullopt);

    begin();
    runAndAnswer("Backend answer");
    model.run(true);
    // A cancelled retake also leaves the result empty, with no toast.
    model.cancelGeneration();
    EXPECT_EQ(model.resultText(), "");
    EXPECT_EQ(model.toastMessage(), std::nullopt);
}

TEST_F(PanelViewModelTest, AnApplyInFlightIgnoresFurtherApplies)
{
    choose("rewrite");
    begin();
    runAndAnswer("Hello world");
    events.clear();

    test::TaskProbe<bool> first(completion(model.applyResult()));
    // A second apply while the first is in flight ends at once.
    test::TaskProbe<bool> second(completion(model.applyResult())); // the shortcut fires too
    EXPECT_TRUE(second.done());
    scheduler.advance(2s);
    ASSERT_TRUE(first.done());
    // Only one hide, one write and one close, so the second apply did nothing.
    EXPECT_EQ(events, (QStringList{"hide", "write:Hello world", "close"}));

    // Once it has ended, Apply works again.
    events.clear();
    // With the first apply finished, a new one starts by hiding again.
    test::TaskProbe<bool> again(completion(model.applyResult()));
    scheduler.advance(10s);
    EXPECT_TRUE(again.done());
    EXPECT_EQ(events.first(), "hide");
}

TEST_F(PanelViewModelTest, ApplyWhoseSessionWasClosedWhileHidingWritesNothing)
{
    choose("rewrite");
    begin();
    runAndAnswer("Hello world");
    events.clear();

    test::TaskProbe<bool> apply(completion(model.applyResult()));
    // The session goes stale while the panel is hiding.
    ++session; // the panel was closed meanwhile
    scheduler.advance(2s);
    ASSERT_TRUE(apply.done());
    // The hide happened, but the write and the close were skipped.
    EXPECT_EQ(events, QStringList{"hide"});
}

} // namespace
} // namespace brevilox
