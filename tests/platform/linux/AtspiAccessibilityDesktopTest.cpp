#include "capture/SelectionProbe.h"
#include "capture/AccessibilityTextTarget.h"
#include "capture/TextCaptureError.h"
#include "fakes/FakeWorkspace.h"
#include "support/CoroutineTestHelpers.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiMainContext.h"
#include "support/TargetAppProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace brevilox;
using test::await;
using test::TargetAppProcess;
using test::Toolkit;

namespace {

bool xdotool(const QStringList &arguments)
{
    const bool ok = TargetAppProcess::run("xdotool", arguments);
    QTest::qWait(50);
    return ok;
}

// Starts the target with one field focused and waits until AT-SPI reports that field as focused.
class AtspiTarget {
public:
    AtspiTarget(AtspiAccessibility &accessibility, Toolkit toolkit, const QString &focus, const QString &text,
                QStringList more = {})
        : process(QStringList{"--focus", focus, "--text", text, "--title", "atspi-" + focus} + more, toolkit)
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

// Every test runs against our Qt target and our GTK target: the two toolkits reach the bus
// differently (GTK through ATK and a connection of its own per application) and count differently.
class AtspiToolkitDesktopTest : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override
    {
        if (TargetAppProcess::program(GetParam()).isEmpty()) {
            GTEST_SKIP() << "this build has no GTK target (gtk+-3.0 missing)";
        }
    }
    Toolkit toolkit() const { return GetParam(); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiToolkitDesktopTest, ::testing::Values(Toolkit::Qt, Toolkit::Gtk),
                         [](const auto &info) { return std::string(TargetAppProcess::name(info.param)); });

TEST(AtspiAccessibilityDesktopTest, TrustFollowsTheSessionSwitch)
{
    AtspiAccessibility accessibility;
    EXPECT_TRUE(accessibility.isProcessTrusted());
    // Every connection libatspi opens is dispatched on the AT-SPI thread, none on the UI thread.
    EXPECT_TRUE(AtspiMainContext::isRouting());
}

TEST_P(AtspiToolkitDesktopTest, OnlyAControlIsKnownToHoldNoText)
{
    AtspiAccessibility accessibility;
    for (const auto &[focus, holdsNoText] : {std::pair{QStringLiteral("button"), true}, {QStringLiteral("line"), false},
                                             {QStringLiteral("editor"), false}}) {
        SCOPED_TRACE(focus.toStdString());
        AtspiTarget target(accessibility, toolkit(), focus, "hello");
        ASSERT_TRUE(target.element);
        EXPECT_EQ(accessibility.holdsNoText(target.element), holdsNoText);
    }
}

TEST_P(AtspiToolkitDesktopTest, ReadsTheSelectionOfEachTextField)
{
    AtspiAccessibility accessibility;
    struct Case {
        QString focus;
        Accessibility::Role role;
    };
    for (const Case &c : {Case{"line", Accessibility::Role::TextField}, Case{"editor", Accessibility::Role::TextArea}}) {
        SCOPED_TRACE(c.focus.toStdString());
        AtspiTarget target(accessibility, toolkit(), c.focus, "hello brave world");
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

TEST_P(AtspiToolkitDesktopTest, PasswordFieldReportsTheSecureRole)
{
    AtspiAccessibility accessibility;
    AtspiTarget target(accessibility, toolkit(), "password", "secret");
    ASSERT_TRUE(target.element);
    EXPECT_EQ(await(accessibility.role(target.element)), Accessibility::Role::PasswordField);
}

// Text before the selection that is wider than one unit in UTF-16 (🌍) and in UTF-8 (é, 🌍): Qt
// counts offsets in UTF-16 units and insert lengths likewise, GTK counts offsets in characters and
// insert lengths in bytes. A wrong unit cuts or pads the new text, or deletes the wrong range.
TEST_P(AtspiToolkitDesktopTest, WriteReplacesTheSelectionOnlyWhereItStillHoldsTheCapturedText)
{
    AtspiAccessibility accessibility;
    const QString initial = QString::fromUtf8("h\u00e9 \U0001F30D brave world");
    for (const QString focus : {"line", "editor"}) {
        SCOPED_TRACE(focus.toStdString());
        AtspiTarget target(accessibility, toolkit(), focus, initial);
        ASSERT_TRUE(target.element);
        ASSERT_TRUE(xdotool({"key", "ctrl+End", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return await(accessibility.selectedText(target.element)) == "world";
        }, 3000));

        // A stale capture is refused and changes nothing.
        EXPECT_FALSE(await(accessibility.setSelectedText(target.element, "moon", QString("brave"))));
        EXPECT_EQ(await(accessibility.text(target.element)), initial);

        const QString expected = QString::fromUtf8("h\u00e9 \U0001F30D brave wide \U0001F30D\u00e9");
        EXPECT_TRUE(await(accessibility.setSelectedText(target.element, QString::fromUtf8("wide \U0001F30D\u00e9"),
                                                        QString("world"))));
        EXPECT_TRUE(target.process.waitForText(expected)) << target.process.lastText().toStdString();
        EXPECT_EQ(await(accessibility.text(target.element)), expected);
    }
}

// The write is all or nothing: when the delete of the old text fails after the new text went in
// (the GTK target refuses its first delete, and reports it done as ATK does), the new text is
// taken out again and the write reports failure, so the paste fallback can run.
TEST_P(AtspiToolkitDesktopTest, AFailedDeleteLeavesTheFieldAsItWas)
{
    if (toolkit() == Toolkit::Qt) {
        GTEST_SKIP() << "the Qt target cannot refuse a delete; the GTK target stands for that application";
    }
    AtspiAccessibility accessibility;
    for (const QString focus : {"line", "editor"}) {
        SCOPED_TRACE(focus.toStdString());
        AtspiTarget target(accessibility, toolkit(), focus, "hello brave world", {"--refuse-deletes", "1"});
        ASSERT_TRUE(target.element);
        ASSERT_TRUE(xdotool({"key", "ctrl+End", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return await(accessibility.selectedText(target.element)) == "world";
        }, 3000));

        EXPECT_FALSE(await(accessibility.setSelectedText(target.element, "moon", QString("world"))));
        EXPECT_EQ(await(accessibility.text(target.element)), "hello brave world");
        // The field went through "hello brave worldmoon" and back.
        EXPECT_TRUE(target.process.waitForFieldText(focus, "hello brave world"))
            << target.process.fieldText(focus).toStdString();
    }
}

// The real capture layer over AT-SPI: every answer really suspends, and each resumes the next call.
// While it waits, the UI thread runs its event loop (and with it GLib's default context), as the
// app's does: a reply taken there instead of on the AT-SPI thread would stall a capture until the
// time-out.
TEST_P(AtspiToolkitDesktopTest, TheCaptureLayerReadsSelectionsQuicklyAndRefusesPasswordFields)
{
    AtspiAccessibility accessibility;
    test::FakeWorkspace workspace;
    AccessibilityTextTarget capture(accessibility, workspace);
    {
        AtspiTarget target(accessibility, toolkit(), "editor", "hello brave world");
        ASSERT_TRUE(target.element);
        workspace.frontmost = RunningApplication{qint32(target.process.pid()), "Target", target.process.windowId()};
        ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return await(accessibility.selectedText(target.element)) == "hello brave world";
        }, 3000));
        qint64 slowest = 0;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(QCoro::waitFor(capture.capture()).text, "hello brave world");
            slowest = std::max(slowest, clock.elapsed());
        }
        // A capture takes milliseconds; a stalled one took the 2 s time-out (or steps of it).
        EXPECT_LT(slowest, 400);
    }
    {
        AtspiTarget target(accessibility, toolkit(), "password", "secret");
        ASSERT_TRUE(target.element);
        workspace.frontmost = RunningApplication{qint32(target.process.pid()), "Target", target.process.windowId()};
        ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
        // (QCoro::waitFor never returns from a task that throws: probe it instead.)
        test::TaskProbe<CapturedText> refused(capture.capture());
        ASSERT_TRUE(QTest::qWaitFor([&] { return refused.done(); }, 5000));
        ASSERT_TRUE(refused.threw());
        EXPECT_EQ(refused.errorAs<TextCaptureError>().kind(), TextCaptureError::Kind::SecureField);
    }
}

// The selection probe over AT-SPI: what the floating icon is placed by.
TEST_P(AtspiToolkitDesktopTest, TheSelectionProbeDescribesARealSelection)
{
    AtspiAccessibility accessibility;
    SelectionProbe probe(accessibility);
    {
        AtspiTarget target(accessibility, toolkit(), "editor", "hello brave world");
        ASSERT_TRUE(target.element);
        ASSERT_TRUE(xdotool({"key", "End", "shift+Left", "shift+Left", "shift+Left"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return await(accessibility.selectedText(target.element)) == "rld";
        }, 3000));
        const SelectionProbeResult result = await(probe.probe());
        ASSERT_EQ(result.kind, SelectionProbeResult::Kind::Snapshot);
        EXPECT_EQ(result.snapshot.pid, target.process.pid());
        EXPECT_EQ(result.snapshot.selectedLength, 3);
        EXPECT_TRUE(result.snapshot.isEditable);
        EXPECT_FALSE(result.snapshot.isSecure);
        ASSERT_TRUE(result.snapshot.selectionRect && result.snapshot.elementFrame);
        EXPECT_TRUE(result.snapshot.elementFrame->contains(result.snapshot.selectionRect->center()));
    }
    {
        AtspiTarget target(accessibility, toolkit(), "password", "secret");
        ASSERT_TRUE(target.element);
        const SelectionProbeResult result = await(probe.probe());
        ASSERT_EQ(result.kind, SelectionProbeResult::Kind::Snapshot);
        EXPECT_TRUE(result.snapshot.isSecure);
        EXPECT_FALSE(result.snapshot.selectedLength);
    }
}
