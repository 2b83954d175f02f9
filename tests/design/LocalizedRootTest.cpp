/*
 * Checks that LocalizedRoot builds its content through a factory and builds it again when
 * LanguageManager switches language. The fixture backs the manager with a settings store in a
 * temporary directory and clears the active localisation table before and after each test, so no
 * table carries over between tests. One test counts builds and checks the label's text and locale;
 * the other lets the content change the language from its own signal and checks that the old
 * widget lives until deferred deletions run.
 */
#include "core/i18n/Localization.h"
#include "design/LocalizedRoot.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

using namespace brevilox;

namespace {

class LocalizedRootTest : public ::testing::Test {
protected:
    void SetUp() override { setActiveLocalizationTable(nullptr); }
    void TearDown() override { setActiveLocalizationTable(nullptr); }

    QTemporaryDir storeDir;
    SettingsStore store{storeDir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
    LanguageManager languages{defaults, QStringLiteral(":/"), {"en"}};
};

} // namespace

TEST_F(LocalizedRootTest, RebuildsContentInTheNewLanguage)
{
    languages.refresh();
    int builds = 0;
    // builds counts factory calls: one on construction and one per real language change.
    LocalizedRoot root(languages, [&builds] {
        ++builds;
        return new QLabel(localized("mac.panel.close"));
    });
    auto *first = qobject_cast<QLabel *>(root.content());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "Close");
    EXPECT_EQ(root.locale().name(), "en_US");

    languages.setLanguage("de");
    auto *second = qobject_cast<QLabel *>(root.content());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(second->locale().language(), QLocale::German);
    EXPECT_EQ(builds, 2);

    // Choosing the language in force again keeps the content (and what the user typed in it).
    languages.setLanguage("de");
    EXPECT_EQ(root.content(), second);
    EXPECT_EQ(builds, 2);
}

TEST_F(LocalizedRootTest, ContentMayChangeTheLanguageFromItsOwnSignal)
{
    // The settings' language picker lives inside the content it causes to be rebuilt.
    LocalizedRoot root(languages, [this] {
        auto *picker = new QComboBox;
        picker->addItems({"en", "fr"});
        QObject::connect(picker, &QComboBox::currentTextChanged, picker,
                         [this](const QString &code) { languages.setLanguage(code); });
        return picker;
    });
    QPointer<QWidget> old = root.content();
    qobject_cast<QComboBox *>(root.content())->setCurrentIndex(1);
    EXPECT_EQ(languages.effectiveLanguage(), "fr");
    EXPECT_NE(root.content(), old.data());
    EXPECT_TRUE(old); // still alive until control has left it
    // Processing DeferredDelete events runs the pending deleteLater, so the replaced content goes
    // only once its own signal has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
}
