/*
 * Checks PanelWallView, the message screen made by the factories empty, needPermission and
 * needLogin from the fixture's view model and scheduler. The tests cover each wall's text and
 * button, the order in which a press records callbacks into the fixture's events list, and that a
 * long description wraps. Walls are either parented to a local owner widget or passed to the
 * fixture's host before use.
 */
#include "panel/PanelWallView.h"

#include "core/i18n/Localization.h"
#include "design/BXButton.h"

#include "panel/PanelViewFixture.h"

#include <QLabel>

namespace brevilox::test {
namespace {

class PanelWallViewTest : public PanelViewFixture {};

TEST_F(PanelWallViewTest, TheThreeWalls)
{
    // The factories return raw pointers; parenting them to owner below lets Qt delete them when
    // the unique_ptr destroys owner.
    PanelWallView *empty = PanelWallView::empty(model, scheduler);
    PanelWallView *permission = PanelWallView::needPermission(model, scheduler, [] {});
    PanelWallView *login = PanelWallView::needLogin(model, scheduler);
    std::unique_ptr<QWidget> owner(new QWidget);
    for (PanelWallView *wall : {empty, permission, login}) {
        wall->setParent(owner.get());
    }

    EXPECT_EQ(empty->emoji(), "🍃");
    EXPECT_EQ(empty->title(), localized("keyboard.empty.title"));
    EXPECT_TRUE(empty->description().contains("⌃⌥M")); // the view model's shortcut
    // The empty wall has no button title and therefore no button at all.
    EXPECT_FALSE(empty->buttonTitle());
    EXPECT_EQ(empty->button(), nullptr);

    EXPECT_EQ(permission->emoji(), "🔐");
    EXPECT_EQ(permission->description(), model.paneName().wallPermissionDescription());
    EXPECT_EQ(permission->buttonTitle(), localized("mac.wall.permission.button"));
    ASSERT_NE(permission->button(), nullptr);
    EXPECT_EQ(permission->button()->buttonType(), BXButtonType::Primary);
    EXPECT_FALSE(permission->button()->shouldFillFullWidth());

    EXPECT_EQ(login->emoji(), "🫥");
    EXPECT_EQ(login->title(), localized("keyboard.login.title"));
    EXPECT_EQ(login->buttonTitle(), localized("keyboard.login.button"));
    EXPECT_EQ(login->description(), localized("keyboard.login.description"));

    // Without an identity service the sign-in wall says so and names where to configure one.
    PanelViewModel unconfigured(PanelViewModel::Dependencies{selection, gate, captureService, processor, pasteboard,
                                                             defaults, keychain, scheduler, 4242, {}, false});
    // needLogin reads from the model it is given, so this differently built model must switch the
    // description to the not-configured text.
    PanelWallView *off = PanelWallView::needLogin(unconfigured, scheduler);
    off->setParent(owner.get());
    EXPECT_EQ(off->description(), localized("mac.login.notConfigured"));
    EXPECT_TRUE(off->descriptionLabel()->text().contains("/etc/brevilox/config.json"));
}

TEST_F(PanelWallViewTest, ButtonsCallInOrderOncePerPressByClickOrReturn)
{
    // make defers construction so each wall is created inside the loop; calls is the exact
    // sequence one press must record.
    struct Case {
        const char *wall;
        std::function<PanelWallView *()> make;
        QStringList calls;
    };
    // The permission wall runs its callback before closing, while sign-in closes before logging
    // in; the empty wall records nothing.
    const std::vector<Case> cases = {
        {"permission", [&] { return PanelWallView::needPermission(model, scheduler, [&] { events << "requestAccess"; }); },
         {"requestAccess", "close"}},
        {"sign-in", [&] { return PanelWallView::needLogin(model, scheduler); }, {"close", "login"}},
        {"empty", [&] { return PanelWallView::empty(model, scheduler); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wall);
        PanelWallView *wall = c.make();
        host(wall);
        // The empty wall has no button, so for it only the Return path is checked, and it must
        // record nothing.
        if (wall->button()) {
            events.clear();
            wall->button()->click();
            EXPECT_EQ(events, c.calls);
        }
        // Clearing before each press means the click and the Return key must each record the
        // sequence exactly once.
        events.clear();
        press(Qt::Key_Return);
        EXPECT_EQ(events, c.calls);
    }
}

TEST_F(PanelWallViewTest, ALongExplanationWrapsInsteadOfBeingCut)
{
    const QString longText = QString("A sentence that keeps going. ").repeated(12);
    // Built directly with std::nullopt as the button title, so the wall shows no button.
    auto *wall = new PanelWallView(scheduler, "🍃", "Title", longText, std::nullopt, [] {});
    host(wall);
    QLabel *description = wall->descriptionLabel();
    EXPECT_TRUE(description->wordWrap());
    EXPECT_EQ(description->text(), longText);
    // A height at least heightForWidth at the current width means no text is cut, and more than
    // three font lines proves it wrapped.
    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
    EXPECT_GT(description->height(), 3 * description->fontMetrics().height());
}

} // namespace
} // namespace brevilox::test
