#include "capture/AccessibilityTextTarget.h"
#include "capture/TextCaptureError.h"
#include "capture/TextCaptureService.h"

#include "CoroutineTestHelpers.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakeWorkspace.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <functional>

namespace brevilox {
namespace {

using test::FakeAccessibility;
using test::FakeElement;
using test::TaskProbe;
using Kind = TextCaptureError::Kind;

constexpr qint32 editorPid = 100;

// One editor in front whose focused field holds "Hello brave world" with "brave" selected.
struct Env {
    Env()
    {
        workspace.frontmost = RunningApplication{editorPid, QStringLiteral("Editor"), 7};
        field = FakeAccessibility::element(editorPid);
        field->text = QStringLiteral("Hello brave world");
        field->selectedText = QStringLiteral("brave");
        field->selectedRange = TextRange{6, 5};
        accessibility.focused = field;
    }

    // Without latency every fake answers at once, so the task is done when it returns.
    template<typename T>
    static TaskProbe<T> run(QCoro::Task<T> task)
    {
        TaskProbe<T> probe(std::move(task));
        EXPECT_TRUE(probe.done());
        return probe;
    }

    static std::optional<Kind> failure(const TaskProbe<CapturedText> &probe)
    {
        if (!probe.threw()) {
            return std::nullopt;
        }
        return probe.errorAs<TextCaptureError>().kind();
    }

    QCoro::Task<bool> applyTask(QString text, CapturedText record)
    {
        co_await target.apply(std::move(text), std::move(record));
        co_return true;
    }

    FakeAccessibility accessibility;
    test::FakeWorkspace workspace;
    AccessibilityTextTarget target{accessibility, workspace};
    std::shared_ptr<FakeElement> field;
};

class AccessibilityTextTargetTest : public ::testing::Test, public Env {};

TEST_F(AccessibilityTextTargetTest, CaptureOutcomes)
{
    struct Case {
        const char *name;
        std::function<void(Env &)> setUp;
        std::optional<Kind> expected; // absent: captured
    };
    const std::vector<Case> cases = {
        {"untrusted", [](auto &t) { t.accessibility.trusted = false; }, Kind::AccessibilityNotTrusted},
        {"no focused element", [](auto &t) { t.accessibility.focused.reset(); }, Kind::NoFocusedElement},
        {"secure by role", [](auto &t) { t.field->role = Accessibility::Role::PasswordField; }, Kind::SecureField},
        {"caret only",
         [](auto &t) {
             t.field->selectedText.reset();
             t.field->selectedRange = TextRange{3, 0};
         },
         Kind::EmptySelection},
        {"empty selected text at a caret",
         [](auto &t) {
             t.field->selectedText = QString();
             t.field->selectedRange = TextRange{3, 0};
         },
         Kind::EmptySelection},
        {"range without text", [](auto &t) { t.field->selectedText.reset(); }, Kind::NoFocusedElement},
        {"neither text nor range",
         [](auto &t) {
             t.field->selectedText.reset();
             t.field->selectedRange.reset();
         },
         Kind::NoFocusedElement},
        {"a control that holds no text",
         [](auto &t) {
             t.field->holdsNoText = true;
             t.field->selectedText.reset();
             t.field->selectedRange.reset();
         },
         Kind::EmptySelection},
        {"a control that holds no text in another application",
         [](auto &t) {
             t.field->holdsNoText = true;
             t.field->pid = 555;
         },
         Kind::NoFocusedElement},
        {"element of another application", [](auto &t) { t.field->pid = 555; }, Kind::NoFocusedElement},
        {"element whose owner cannot be read", [](auto &t) { t.field->pid.reset(); }, std::nullopt},
        {"whitespace only", [](auto &t) { t.field->selectedText = QStringLiteral("  \n "); }, std::nullopt},
        {"no frontmost application", [](auto &t) { t.workspace.frontmost.reset(); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        c.setUp(t);
        const auto probe = run(t.target.capture());
        EXPECT_EQ(failure(probe), c.expected);
        if (c.expected == Kind::SecureField) {
            EXPECT_FALSE(t.accessibility.log.contains(QStringLiteral("selectedText")));
        }
        if (!c.expected) {
            EXPECT_EQ(probe.value().text, t.field->selectedText); // unchanged, spaces too
        }
    }
}

TEST_F(AccessibilityTextTargetTest, CapturedRecordDescribesItsSource)
{
    field->selectedTextSettable = false;
    const auto probe = run(target.capture());
    ASSERT_FALSE(probe.threw());
    const CapturedText &record = probe.value();
    EXPECT_EQ(record.text, QStringLiteral("brave"));
    EXPECT_EQ(record.source, CapturedText::Source::Accessibility);
    EXPECT_EQ(record.appPID, editorPid);
    EXPECT_EQ(record.appName, QStringLiteral("Editor"));
    EXPECT_EQ(record.sourceWindow, 7u);
    EXPECT_EQ(record.element, field);
    EXPECT_FALSE(record.isSelectionWritable);
    EXPECT_EQ(field->messagingTimeout, std::chrono::milliseconds(2000));
    EXPECT_EQ(accessibility.log.at(0), QStringLiteral("focusedElement"));
}

TEST_F(AccessibilityTextTargetTest, CaptureWithoutFrontmostApplicationHasNoApp)
{
    workspace.frontmost.reset();
    const auto probe = run(target.capture());
    ASSERT_FALSE(probe.threw());
    EXPECT_FALSE(probe.value().appPID);
    EXPECT_FALSE(probe.value().appName);
}

TEST_F(AccessibilityTextTargetTest, ApplyRefusalsAndWrite)
{
    CapturedText record;
    record.text = QStringLiteral("brave");
    record.appPID = editorPid;
    record.element = field;
    record.isSelectionWritable = true;

    struct Case {
        const char *name;
        std::function<void(CapturedText &, FakeElement &)> setUp;
        std::optional<Kind> expected;
        bool writes;
    };
    const std::vector<Case> cases = {
        {"no element", [](CapturedText &r, FakeElement &) { r.element.reset(); }, Kind::WriteFailed, false},
        {"not settable", [](CapturedText &r, FakeElement &) { r.isSelectionWritable = false; }, Kind::WriteFailed, false},
        {"secure field", [](CapturedText &, FakeElement &e) { e.role = Accessibility::Role::PasswordField; },
         Kind::SecureField, false},
        {"element reports failure", [](CapturedText &, FakeElement &e) { e.writeResults = {false}; }, Kind::WriteFailed, true},
        {"success", [](CapturedText &, FakeElement &) {}, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        CapturedText r = record;
        r.element = t.field;
        c.setUp(r, *t.field);
        TaskProbe<bool> probe(t.applyTask(QStringLiteral("bold"), r));
        ASSERT_TRUE(probe.done());
        EXPECT_EQ(probe.threw() ? std::optional(probe.errorAs<TextCaptureError>().kind()) : std::nullopt, c.expected);
        EXPECT_EQ(t.field->writes, c.writes ? QStringList{QStringLiteral("bold")} : QStringList{});
        EXPECT_FALSE(t.accessibility.log.contains(QStringLiteral("focusedElement"))); // no trust or focus lookups
    }
}

TEST_F(AccessibilityTextTargetTest, ApplyWritesOverTheCapturedSelectionOnly)
{
    CapturedText captured;
    captured.text = QStringLiteral("brave");
    captured.source = CapturedText::Source::Accessibility;
    captured.appPID = editorPid;
    captured.isSelectionWritable = true;

    // The selection changed since the capture: refused, nothing written.
    Env moved;
    moved.field->selectedText = QStringLiteral("world");
    captured.element = moved.field;
    TaskProbe<bool> refused(moved.applyTask(QStringLiteral("bold"), captured));
    ASSERT_TRUE(refused.threw());
    EXPECT_EQ(refused.errorAs<TextCaptureError>().kind(), Kind::WriteFailed);
    EXPECT_EQ(moved.field->text, QStringLiteral("Hello brave world"));
    EXPECT_EQ(moved.field->expectedSelections, QList<std::optional<QString>>{QStringLiteral("brave")});

    // An insertion point has no captured text to hold the write to.
    Env insertion;
    CapturedText point = captured;
    point.text.clear();
    point.source = CapturedText::Source::Clipboard;
    point.element = insertion.field;
    EXPECT_TRUE(TaskProbe<bool>(insertion.applyTask(QStringLiteral("bold"), point)).done());
    EXPECT_EQ(insertion.field->expectedSelections, QList<std::optional<QString>>{std::nullopt});
}

TEST_F(AccessibilityTextTargetTest, FindInsertionPoint)
{
    struct Case {
        const char *name;
        std::function<void(Env &)> setUp;
        bool found;
        bool withElement;
    };
    const std::vector<Case> cases = {
        {"untrusted", [](auto &t) { t.accessibility.trusted = false; }, false, false},
        {"no frontmost application", [](auto &t) { t.workspace.frontmost.reset(); }, false, false},
        {"this process in front", [](auto &t) { t.workspace.pid = editorPid; }, false, false},
        {"no focused element", [](auto &t) { t.accessibility.focused.reset(); }, true, false},
        {"element of another application", [](auto &t) { t.field->pid = 555; }, false, false},
        {"element owner unreadable", [](auto &t) { t.field->pid.reset(); }, false, false},
        {"secure field", [](auto &t) { t.field->role = Accessibility::Role::PasswordField; }, false, false},
        {"no selected range", [](auto &t) { t.field->selectedRange.reset(); }, false, false},
        {"caret", [](auto &t) { t.field->selectedRange = TextRange{4, 0}; }, true, true},
        {"selection", [](auto &) {}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        c.setUp(t);
        const auto probe = run(t.target.findInsertionPoint());
        ASSERT_EQ(probe.value().has_value(), c.found);
        if (!c.found) {
            continue;
        }
        const CapturedText &record = *probe.value();
        EXPECT_TRUE(record.text.isEmpty());
        EXPECT_EQ(record.source, CapturedText::Source::Clipboard);
        EXPECT_EQ(record.appPID, editorPid);
        EXPECT_EQ(record.appName, QStringLiteral("Editor"));
        EXPECT_EQ(record.sourceWindow, 7u);
        EXPECT_EQ(record.element, c.withElement ? AccessibleElementPtr(t.field) : nullptr);
        EXPECT_EQ(record.isSelectionWritable, c.withElement);
    }
}

TEST_F(AccessibilityTextTargetTest, InsertionPointKeepsTheSettableAnswer)
{
    field->selectedTextSettable = false;
    const auto probe = run(target.findInsertionPoint());
    ASSERT_TRUE(probe.value());
    EXPECT_EQ(probe.value()->element, field);
    EXPECT_FALSE(probe.value()->isSelectionWritable);
    EXPECT_EQ(field->messagingTimeout, std::chrono::milliseconds(2000));
}

TEST_F(AccessibilityTextTargetTest, ReadField)
{
    CapturedText withElement;
    withElement.appPID = editorPid;
    withElement.element = field;
    CapturedText withoutElement;
    withoutElement.appPID = editorPid;
    withoutElement.source = CapturedText::Source::Pasteboard;

    const FieldState expected{QStringLiteral("Hello brave world"), TextRange{6, 5}};
    struct Case {
        const char *name;
        CapturedText record;
        std::function<void(Env &)> setUp;
        std::optional<FieldState> expected;
    };
    const std::vector<Case> cases = {
        {"untrusted", withElement, [](auto &t) { t.accessibility.trusted = false; }, std::nullopt},
        // The record's own element is read even when focus moved elsewhere.
        {"record's element", withElement, [](auto &t) { t.accessibility.focused = FakeAccessibility::element(9); }, expected},
        {"focused element of the record's application", withoutElement, [](auto &) {}, expected},
        {"focused element of another application", withoutElement, [](auto &t) { t.field->pid = 9; }, std::nullopt},
        {"focused element owner unreadable", withoutElement, [](auto &t) { t.field->pid.reset(); }, std::nullopt},
        {"record without application", CapturedText{}, [](auto &) {}, std::nullopt},
        {"no focused element", withoutElement, [](auto &t) { t.accessibility.focused.reset(); }, std::nullopt},
        {"secure field", withElement, [](auto &t) { t.field->role = Accessibility::Role::PasswordField; }, std::nullopt},
        {"value unreadable", withElement, [](auto &t) { t.field->text.reset(); }, std::nullopt},
        {"range unreadable", withElement, [](auto &t) { t.field->selectedRange.reset(); },
         FieldState{QStringLiteral("Hello brave world"), std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        CapturedText record = c.record;
        if (record.element) {
            record.element = t.field;
        }
        c.setUp(t);
        EXPECT_EQ(run(t.target.readField(record)).value(), c.expected);
    }
}

TEST_F(AccessibilityTextTargetTest, ReadFieldBoundsALookedUpElementToOneSecond)
{
    CapturedText record;
    record.appPID = editorPid;
    run(target.readField(record));
    EXPECT_EQ(field->messagingTimeout, std::chrono::milliseconds(1000));
}

// Only an application the accessibility registry knows has elements to find. When the frontmost
// one is not among them nothing looks for its focus; when that cannot be told (the registry cannot
// answer, or the frontmost process is unknown: no pid on its window) everything looks as before.
TEST_F(AccessibilityTextTargetTest, NoLookIntoAnApplicationTheRegistryDoesNotKnow)
{
    struct Case {
        const char *name;
        std::function<void(Env &)> setUp;
        bool outside;
    };
    const std::vector<Case> cases = {
        {"known to the registry", [](auto &t) { t.accessibility.knownApplications = QSet<qint32>{editorPid, 9}; }, false},
        {"not known to the registry", [](auto &t) { t.accessibility.knownApplications = QSet<qint32>{9}; }, true},
        {"registry cannot tell", [](auto &t) { t.accessibility.knownApplications.reset(); }, false},
        {"frontmost process unknown",
         [](auto &t) {
             t.accessibility.knownApplications = QSet<qint32>{9};
             t.workspace.frontmost.reset();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        c.setUp(t);
        EXPECT_EQ(TextCaptureService::defaultOptions(t.target, t.workspace).frontmostOutsideAccessibility(), c.outside);
        EXPECT_EQ(t.target.frontmostIsOutsideAccessibility(), c.outside);
        if (!t.workspace.frontmost) {
            continue;
        }
        const auto insertion = run(t.target.findInsertionPoint());
        ASSERT_TRUE(insertion.value());
        EXPECT_EQ(insertion.value()->element, c.outside ? nullptr : AccessibleElementPtr(t.field));

        CapturedText copied;
        copied.source = CapturedText::Source::Pasteboard;
        copied.appPID = editorPid;
        EXPECT_EQ(run(t.target.readField(copied)).value().has_value(), !c.outside);
        EXPECT_EQ(t.accessibility.log.contains(QStringLiteral("focusedElement")), !c.outside);

        // A record that carries its element is read from it, whatever the registry says now.
        CapturedText read;
        read.appPID = editorPid;
        read.element = t.field;
        EXPECT_TRUE(run(t.target.readField(read)).value());
    }
}

TEST(FieldStateTest, SelectionTakesPartInEquality)
{
    const QString text = QStringLiteral("abc");
    EXPECT_EQ((FieldState{text, TextRange{1, 2}}), (FieldState{text, TextRange{1, 2}}));
    EXPECT_EQ((FieldState{text, std::nullopt}), (FieldState{text, std::nullopt}));
    EXPECT_NE((FieldState{text, TextRange{1, 2}}), (FieldState{text, std::nullopt}));
    EXPECT_NE((FieldState{text, TextRange{1, 2}}), (FieldState{text, TextRange{1, 0}}));
    EXPECT_NE((FieldState{text, TextRange{1, 2}}), (FieldState{text, TextRange{0, 2}}));
}

// The real accessibility layer answers later, on another thread: every operation must survive
// its awaits actually suspending.
TEST_F(AccessibilityTextTargetTest, EveryOperationCompletesWhenAnswersTakeTime)
{
    test::ManualScheduler scheduler;
    accessibility.scheduler = &scheduler;
    accessibility.latency = std::chrono::milliseconds(10);

    TaskProbe<CapturedText> captured(target.capture());
    scheduler.advance(std::chrono::seconds(1));
    ASSERT_TRUE(captured.done());
    ASSERT_FALSE(captured.threw());
    EXPECT_EQ(captured.value().text, QStringLiteral("brave"));

    TaskProbe<bool> applied(applyTask(QStringLiteral("bold"), captured.value()));
    scheduler.advance(std::chrono::seconds(1));
    ASSERT_TRUE(applied.done());
    EXPECT_FALSE(applied.threw());

    TaskProbe<std::optional<FieldState>> field(target.readField(captured.value()));
    scheduler.advance(std::chrono::seconds(1));
    ASSERT_TRUE(field.done());
    ASSERT_TRUE(field.value().has_value());
    EXPECT_EQ(field.value()->text, QStringLiteral("Hello bold world"));
    EXPECT_EQ(field.value()->selection, (TextRange{10, 0}));

    TaskProbe<std::optional<CapturedText>> insertion(target.findInsertionPoint());
    scheduler.advance(std::chrono::seconds(1));
    ASSERT_TRUE(insertion.done());
    EXPECT_TRUE(insertion.value().has_value());
}

TEST(TextCaptureErrorTest, EqualityComparesTheAppNameOfTheFirstCase)
{
    using E = TextCaptureError;
    EXPECT_EQ(E::appNoLongerFrontmost(std::nullopt), E::appNoLongerFrontmost(std::nullopt));
    EXPECT_EQ(E::appNoLongerFrontmost(QStringLiteral("A")), E::appNoLongerFrontmost(QStringLiteral("A")));
    EXPECT_NE(E::appNoLongerFrontmost(QStringLiteral("A")), E::appNoLongerFrontmost(std::nullopt));
    EXPECT_NE(E::emptySelection(), E::secureField());
    EXPECT_EQ(E::writeFailed().code(), 5);
    EXPECT_EQ(E::writeFailed().domain(), QStringLiteral("TextCaptureError"));
}

} // namespace
} // namespace brevilox
