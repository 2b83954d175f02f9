#include "capture/SelectionProbe.h"
#include "capture/AccessibilityTextTarget.h"
#include "capture/TextCaptureError.h"
#include "fakes/FakeWorkspace.h"
#include "support/CoroutineTestHelpers.h"
#include "platform/linux/AtspiAccessibility.h"
#include "support/TargetAppProcess.h"

#include <QCoreApplication>
#include <QTest>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace brevilox;
using test::TargetAppProcess;

namespace {

template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

bool xdotool(const QStringList &arguments)
{
    const bool ok = TargetAppProcess::run("xdotool", arguments);
    QTest::qWait(50);
    return ok;
}

// Starts the target with one field focused and waits until AT-SPI reports that field as focused.
class AtspiTarget {
public:
    AtspiTarget(AtspiAccessibility &accessibility, const QString &focus, const QString &text)
        : process({"--focus", focus, "--text", text, "--title", "atspi-" + focus})
    {
        if (!process.isReady()) {
            return;
        }
        xdotool({"windowactivate", "--sync", QString::number(process.windowId())});
        (void)QTest::qWaitFor([&] {
            element = await(accessibility.focusedElement());
            return element && await(accessibility.processId(element)) == process.pid();
        }, 10000);
    }

    TargetAppProcess process;
    AccessibleElementPtr element;
};

} // namespace

TEST(AtspiAccessibilityDesktopTest, trustFollowsTheSessionSwitch)
{
    AtspiAccessibility accessibility;
    EXPECT_TRUE(accessibility.isProcessTrusted());
}

TEST(AtspiAccessibilityDesktopTest, readsTheSelectionOfEachTextField)
{
    AtspiAccessibility accessibility;
    struct Case {
        QString focus;
        Accessibility::Role role;
    };
    for (const Case &c : {Case{"line", Accessibility::Role::textField}, Case{"editor", Accessibility::Role::textArea}}) {
        SCOPED_TRACE(c.focus.toStdString());
        AtspiTarget target(accessibility, c.focus, "hello brave world");
        ASSERT_TRUE(target.element);
        EXPECT_EQ(await(accessibility.role(target.element)), c.role);
        EXPECT_EQ(await(accessibility.text(target.element)), "hello brave world");
        EXPECT_TRUE(await(accessibility.isSelectedTextSettable(target.element)));

        // A caret only: an empty selection and a zero-length range.
        ASSERT_TRUE(xdotool({"key", "ctrl+End"}));
        EXPECT_EQ(await(accessibility.selectedText(target.element)), QString());
        EXPECT_EQ(await(accessibility.selectedRange(target.element)), (TextRange{17, 0}));

        // Select "world" with real key presses.
        ASSERT_TRUE(xdotool({"key", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return await(accessibility.selectedText(target.element)) == "world";
        }, 3000));
        EXPECT_EQ(await(accessibility.selectedRange(target.element)), (TextRange{12, 5}));

        // Rectangles: logical, inside the target's window (at 100,100, 480 × 320, plus decorations).
        const std::optional<QRectF> frame = await(accessibility.frame(target.element));
        const std::optional<QRectF> bounds = await(accessibility.boundsForRange(target.element, TextRange{12, 5}));
        ASSERT_TRUE(frame && bounds);
        const QRectF window(90, 90, 520, 380);
        EXPECT_TRUE(window.contains(*frame)) << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
        EXPECT_TRUE(frame->contains(bounds->center())) << bounds->x() << "," << bounds->y();
        EXPECT_GT(bounds->width(), 0);
        EXPECT_GT(bounds->height(), 0);
    }
}

TEST(AtspiAccessibilityDesktopTest, passwordFieldReportsTheSecureRole)
{
    AtspiAccessibility accessibility;
    AtspiTarget target(accessibility, "password", "secret");
    ASSERT_TRUE(target.element);
    EXPECT_EQ(await(accessibility.role(target.element)), Accessibility::Role::passwordField);
}

TEST(AtspiAccessibilityDesktopTest, writeReplacesTheSelectionOnlyWhereItStillHoldsTheCapturedText)
{
    AtspiAccessibility accessibility;
    for (const QString focus : {"line", "editor"}) {
        SCOPED_TRACE(focus.toStdString());
        AtspiTarget target(accessibility, focus, "hello brave world");
        ASSERT_TRUE(target.element);
        ASSERT_TRUE(xdotool({"key", "ctrl+End", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return await(accessibility.selectedText(target.element)) == "world";
        }, 3000));

        // A stale capture is refused and changes nothing.
        EXPECT_FALSE(await(accessibility.setSelectedText(target.element, "moon", QString("brave"))));
        EXPECT_EQ(await(accessibility.text(target.element)), "hello brave world");

        EXPECT_TRUE(await(accessibility.setSelectedText(target.element, "wide 🌍", QString("world"))));
        EXPECT_TRUE(target.process.waitForText("hello brave wide 🌍")) << target.process.lastText().toStdString();
        EXPECT_EQ(await(accessibility.text(target.element)), "hello brave wide 🌍");
    }
}

// The real capture layer over AT-SPI: every answer really suspends, and each resumes the next call.
TEST(AtspiAccessibilityDesktopTest, theCaptureLayerReadsSelectionsAndRefusesPasswordFields)
{
    AtspiAccessibility accessibility;
    test::FakeWorkspace workspace;
    AccessibilityTextTarget capture(accessibility, workspace);
    {
        AtspiTarget target(accessibility, "editor", "hello brave world");
        ASSERT_TRUE(target.element);
        workspace.frontmost = RunningApplication{qint32(target.process.pid()), "Target", target.process.windowId()};
        ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(QCoro::waitFor(capture.capture()).text, "hello brave world");
        }
    }
    {
        AtspiTarget target(accessibility, "password", "secret");
        ASSERT_TRUE(target.element);
        workspace.frontmost = RunningApplication{qint32(target.process.pid()), "Target", target.process.windowId()};
        ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
        // (QCoro::waitFor never returns from a task that throws: probe it instead.)
        test::TaskProbe<CapturedText> refused(capture.capture());
        ASSERT_TRUE(QTest::qWaitFor([&] { return refused.done(); }, 5000));
        ASSERT_TRUE(refused.threw());
        EXPECT_EQ(refused.errorAs<TextCaptureError>().kind(), TextCaptureError::Kind::secureField);
    }
}

// The selection probe over AT-SPI: what the floating icon is placed by.
TEST(AtspiAccessibilityDesktopTest, theSelectionProbeDescribesARealSelection)
{
    AtspiAccessibility accessibility;
    SelectionProbe probe(accessibility);
    {
        AtspiTarget target(accessibility, "editor", "hello brave world");
        ASSERT_TRUE(target.element);
        ASSERT_TRUE(xdotool({"key", "End", "shift+Left", "shift+Left", "shift+Left"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return await(accessibility.selectedText(target.element)) == "rld";
        }, 3000));
        const SelectionProbeResult result = await(probe.probe());
        ASSERT_EQ(result.kind, SelectionProbeResult::Kind::snapshot);
        EXPECT_EQ(result.snapshot.pid, target.process.pid());
        EXPECT_EQ(result.snapshot.selectedLength, 3);
        EXPECT_TRUE(result.snapshot.isEditable);
        EXPECT_FALSE(result.snapshot.isSecure);
        ASSERT_TRUE(result.snapshot.selectionRect && result.snapshot.elementFrame);
        EXPECT_TRUE(result.snapshot.elementFrame->contains(result.snapshot.selectionRect->center()));
    }
    {
        AtspiTarget target(accessibility, "password", "secret");
        ASSERT_TRUE(target.element);
        const SelectionProbeResult result = await(probe.probe());
        ASSERT_EQ(result.kind, SelectionProbeResult::Kind::snapshot);
        EXPECT_TRUE(result.snapshot.isSecure);
        EXPECT_FALSE(result.snapshot.selectedLength);
    }
}
