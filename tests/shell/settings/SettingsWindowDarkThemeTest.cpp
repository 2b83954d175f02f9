// The settings window stays light on a dark desktop: the application palette is set dark, the way
// a dark desktop theme hands it over, before any pane is built; every text must still read against
// what it is drawn on, and a disabled control must look disabled.
#include "support/SignInServices.h"

#include "core/i18n/LanguageManager.h"
#include "design/BXColor.h"
#include "fakes/FakeKeyTranslator.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeRemoteConfig.h"
#include "shell/lifecycle/RemoteConfigManager.h"
#include "shell/settings/AboutPane.h"
#include "shell/settings/AccountPane.h"
#include "shell/settings/GeneralPane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/settings/SettingsPanesHarness.h"
#include "shell/settings/SettingsRootView.h"
#include "shell/settings/SettingsWindow.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/settings/ShortcutHost.h"
#include "shell/style/StylePane.h"
#include "support/Contrast.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace brevilox {
namespace {

// `foreground` over `background`, its transparency blended as it is drawn.
double contrast(QColor foreground, const QColor &background)
{
    const double a = foreground.alphaF();
    foreground = QColor::fromRgbF(float(foreground.redF() * a + background.redF() * (1 - a)),
                                  float(foreground.greenF() * a + background.greenF() * (1 - a)),
                                  float(foreground.blueF() * a + background.blueF() * (1 - a)));
    return test::contrast::ratio(foreground, background);
}

// What `widget` is drawn on: the nearest ancestor that fills its background, else the window.
QColor backgroundOf(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow()) {
            return w->palette().color(w->backgroundRole());
        }
    }
    return widget->palette().color(QPalette::Window);
}

QPalette darkDesktop()
{
    QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x24, 0x24, 0x24));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::WindowText, QColor(0xF3, 0xF5, 0xF8));
        dark.setColor(group, QPalette::Text, QColor(0xF3, 0xF5, 0xF8));
        dark.setColor(group, QPalette::ButtonText, QColor(0xF3, 0xF5, 0xF8));
        dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        dark.setColor(group, QPalette::PlaceholderText, QColor(0xF3, 0xF5, 0xF8, 0x80));
    }
    return dark;
}

class SettingsWindowDarkThemeTest : public ::testing::Test,
                                        protected test::SignInServices<test::ManualScheduler> {
protected:
    SettingsWindowDarkThemeTest() : saved(QApplication::palette()) { QApplication::setPalette(darkDesktop()); }
    ~SettingsWindowDarkThemeTest() override { QApplication::setPalette(saved); }

    QPalette saved;
};

TEST_F(SettingsWindowDarkThemeTest, EveryPaneReadsLightAndDisabledLooksDisabled)
{
    identity.setUser(IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada")});
    defaults.setLoggedIn(true);
    LanguageManager languages(defaults, QStringLiteral(":/"), {"en"});
    test::SettingsPanesHarness<test::SignInServices<test::ManualScheduler>> panes(*this, languages);
    SettingsWindowController &settings = panes.settings;
    for (const SettingsTab tab : SettingsRootView::kTabs) {
        settings.show(tab);
        QCoreApplication::processEvents();
        SCOPED_TRACE(settings.rootView()->tabText(settings.rootView()->currentIndex()).toStdString());
        QWidget *pane = settings.rootView()->pane(tab);
        ASSERT_NE(pane, nullptr);
        // Every widget resolves the design's colours as light (one with a style sheet of its own
        // takes its colours from the sheet).
        for (QWidget *widget : pane->findChildren<QWidget *>()) {
            if (widget->styleSheet().isEmpty()) {
                EXPECT_FALSE(BXColor::isDarkAppearance(widget->palette()))
                    << widget->metaObject()->className() << " in " << widget->parentWidget()->metaObject()->className();
            }
        }
        for (const QLabel *label : pane->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(pane) || label->text().isEmpty()) {
                continue;
            }
            const QColor text = label->palette().color(label->foregroundRole());
            EXPECT_GE(contrast(text, backgroundOf(label)), 2.0)
                << label->text().toStdString() << ": " << text.name(QColor::HexArgb).toStdString() << " on "
                << backgroundOf(label).name().toStdString();
        }
        for (const QLineEdit *edit : pane->findChildren<QLineEdit *>()) {
            EXPECT_GE(contrast(edit->palette().color(QPalette::PlaceholderText), edit->palette().color(QPalette::Base)),
                      2.0)
                << edit->placeholderText().toStdString();
        }
        for (const QPlainTextEdit *edit : pane->findChildren<QPlainTextEdit *>()) {
            EXPECT_GE(contrast(edit->palette().color(QPalette::PlaceholderText), edit->palette().color(QPalette::Base)),
                      2.0)
                << edit->placeholderText().toStdString();
        }
    }
    // A disabled control's text is not the enabled one's.
    const QPalette window = settings.window()->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        EXPECT_NE(window.color(QPalette::Disabled, role), window.color(QPalette::Active, role)) << role;
    }
    // The About pane asked for its links when it first showed: answer, so the fetch ends.
    ASSERT_EQ(panes.remote.fetches, 1);
    panes.remote.pending.succeed(false);
}

} // namespace
} // namespace brevilox
