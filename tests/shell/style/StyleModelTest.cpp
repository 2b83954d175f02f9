/*
 * Exercises StyleModel, the per-category option lists behind the style pane, on top of a
 * StyleTestHarness whose stored preferences seed the StyleService and whose loopback server
 * answers saves. Fixture tests store preferences with h.store before the first model() call,
 * because the model and the service are both built on first use and read what is stored then.
 * Table-driven tests build a fresh harness and model for each case, so no case sees another's
 * state. The checks cover loading, case-insensitive matching against built-ins, reordering,
 * adding, editing, deleting, unsaved-change tracking and the outcomes of a save request.
 */
#include "shell/style/StyleModel.h"

#include "shell/style/StyleTestHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace brevilox;
using namespace brevilox::test;

namespace {

using Category = StyleModel::Category;

class StyleModelTest : public ::testing::Test {
protected:
    // Builds the model on the first call only, from h.style() and the given reader. Later calls
    // return that same model and ignore any reader passed, so a test that needs other resources
    // must pass them on its first call.
    StyleModel &model(ResourceReader resources = catalogue::reader())
    {
        if (!m_model) {
            m_model = std::make_unique<StyleModel>(h.style(), resources);
        }
        return *m_model;
    }

    // Saves and waits until the save has ended.
    void saveAndWait(bool dismissAfterSave = false)
    {
        model().save(dismissAfterSave);
        // The predicate calls model() again, which returns the existing model. waitFor spins the
        // event loop for up to 5000 ms and reports whether the save ended in time.
        ASSERT_TRUE(StyleTestHarness::waitFor([this] { return !model().isSaving(); }));
    }

    StyleTestHarness h;

private:
    // Stays null until model() first runs.
    std::unique_ptr<StyleModel> m_model;
};

// QSet iteration order is unspecified, so the set is turned into a sorted list before it is
// compared with a fixed expected list.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

// Matching is exact: "Format" maps to its category while "format" gives nullopt.
TEST(StyleModelCategory, RawValuesAreExactAndCaseSensitive)
{
    EXPECT_EQ(StyleModel::fromRawValue("Format"), Category::Format);
    EXPECT_EQ(StyleModel::fromRawValue("format"), std::nullopt);
    EXPECT_EQ(StyleModel::rawValue(Category::Recipient), "Recipient");
    EXPECT_EQ(StyleModel::placeholder(Category::Tone), "Enter a new tone");
}

TEST_F(StyleModelTest, LoadsTheBuiltInsAndTheStoredListsInTheirShapes)
{
    struct Case {
        const char *name;
        // nullopt means no tone list is stored at all, which differs from an empty stored list.
        std::optional<QList<ModifierOption>> storedTone;
        QStringList list;
        QStringList enabled; // sorted
        // Names of the tone options the model would send; nullopt when currentPreferences()
        // carries no tone list.
        std::optional<QStringList> sentTone;
    };
    // Third case traced: stored Pirate, casual; the built-ins are Professional, Friendly, Casual;
    // Casual matches "casual" ignoring case, so it is not appended again, giving Pirate, casual,
    // Professional, Friendly, with only the stored names enabled.
    const QList<Case> cases{
        {"nothing stored: every built-in enabled", std::nullopt, {"Professional", "Friendly", "Casual"},
         {"Casual", "Friendly", "Professional"}, QStringList{"Professional", "Friendly", "Casual"}},
        {"an empty list: built-ins listed, none enabled", QList<ModifierOption>{},
         {"Professional", "Friendly", "Casual"}, {}, std::nullopt},
        {"stored names first, in stored order; a built-in in other letter case is not repeated",
         QList<ModifierOption>{option("Pirate", "Arr"), option("casual")},
         {"Pirate", "casual", "Professional", "Friendly"}, {"Pirate", "casual"}, QStringList{"Pirate", "casual"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyleTestHarness harness;
        StylePreferences stored;
        stored.tone = c.storedTone;
        harness.store(stored);
        StyleModel m(harness.style(), catalogue::reader());
        EXPECT_EQ(m.allOptions(Category::Tone), c.list);
        EXPECT_EQ(sorted(m.enabledOptions(Category::Tone)), c.enabled);
        const auto tone = m.currentPreferences().tone;
        std::optional<QStringList> sentNames;
        // A missing tone list leaves sentNames as nullopt, so it can be compared directly with a
        // case's expected nullopt.
        if (tone) {
            sentNames = QStringList();
            for (const ModifierOption &o : *tone) {
                sentNames->append(o.name);
            }
        }
        EXPECT_EQ(sentNames, c.sentTone);
        // Other categories without a stored list: every built-in.
        EXPECT_EQ(m.allOptions(Category::Format), (QStringList{"Email", "Bullet points"}));
        // Loading stored preferences alone never counts as a change.
        EXPECT_FALSE(m.hasUnsavedChanges());
    }
}

TEST_F(StyleModelTest, MatchesBuiltInsIgnoringCaseAndKeepsDescriptions)
{
    StylePreferences stored;
    stored.tone = QList<ModifierOption>{option("casual"), option("Pirate", "Talks like one"), option("Blank", "")};
    h.store(stored);
    StyleModel &m = model();
    // "casual" and "PROFESSIONAL" both match built-in tones ignoring case, so neither counts as
    // custom.
    EXPECT_FALSE(m.isCustomOption("casual", Category::Tone));
    EXPECT_FALSE(m.isCustomOption("PROFESSIONAL", Category::Tone));
    EXPECT_TRUE(m.isCustomOption("Pirate", Category::Tone));
    // The custom check is per category: a name that is built in for Tone is custom under Format.
    EXPECT_TRUE(m.isCustomOption("Casual", Category::Format)); // a tone title is no format built-in
    EXPECT_EQ(m.customDescription("Pirate"), "Talks like one");
    // An empty stored description reads back as no description.
    EXPECT_EQ(m.customDescription("Blank"), std::nullopt);
    // The description travels into the preferences the model would send, next to its name at index
    // 1.
    EXPECT_EQ(m.currentPreferences().tone->at(1), option("Pirate", "Talks like one"));
}

TEST_F(StyleModelTest, TranslateListAllSomeOrNone)
{
    struct Case {
        const char *name;
        std::optional<QStringList> stored;
        std::optional<QStringList> sent;
    };
    // "FRENCH" and "german" match languages by key or title ignoring case and are sent as titles
    // in catalogue order, German before French. Selecting every language, none, or only unknown
    // ones sends no translate list at all.
    const QList<Case> cases{
        {"absent", std::nullopt, std::nullopt},
        {"some, by key or title in any case: titles in catalogue order", QStringList{"FRENCH", "german"},
         QStringList{"German", "French"}},
        {"all", QStringList{"English", "German", "French"}, std::nullopt},
        {"empty", QStringList{}, std::nullopt},
        {"none matching", QStringList{"Klingon"}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyleTestHarness harness;
        StylePreferences stored;
        stored.translate = c.stored;
        harness.store(stored);
        StyleModel m(harness.style(), catalogue::reader());
        EXPECT_EQ(m.currentPreferences().translate, c.sent);
    }
}

TEST_F(StyleModelTest, MovesTakeTheTargetsPlaceInBothDirections)
{
    StylePreferences stored;
    stored.tone = QList<ModifierOption>{option("A"), option("B"), option("C"), option("D")};
    struct Case {
        QString dragged, target;
        QStringList expected;
    };
    // The dragged name takes the target's index. A onto C: removing A leaves B, C, D and inserting
    // at C's old index 2 gives B, C, A, D. D onto B: A, B, C, then insert at 1 gives A, D, B, C.
    // Dragging onto itself, onto a name missing from Tone, or dragging an unknown name changes
    // nothing.
    const QList<Case> cases{
        {"A", "C", {"B", "C", "A", "D"}},
        {"D", "B", {"A", "D", "B", "C"}},
        {"B", "B", {"A", "B", "C", "D"}},
        {"A", "Email", {"A", "B", "C", "D"}}, // a chip of another category
        {"Z", "A", {"A", "B", "C", "D"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.dragged + " onto " + c.target).toStdString());
        StyleTestHarness harness;
        harness.store(stored);
        // The reader finds no resource, so the expected lists hold only the four stored tone
        // names.
        StyleModel m(harness.style(), ResourceReader([](const QString &) { return std::nullopt; }));
        m.moveOption(c.dragged, c.target, Category::Tone);
        EXPECT_EQ(m.allOptions(Category::Tone), c.expected);
    }
}

TEST_F(StyleModelTest, AddingTrimsResolvesBuiltInCaseAndNeverListsTwice)
{
    StylePreferences stored;
    stored.tone = QList<ModifierOption>{option("Pirate")}; // the three built-ins follow, disabled
    h.store(stored);
    StyleModel &m = model();

    m.beginAddOption(Category::Tone);
    m.setNewOptionText("   ");
    // "   " trims to empty, so nothing is added: the sheet stays open, the typed text is kept, and
    // the list keeps Pirate plus the three built-ins.
    m.addOption();
    EXPECT_TRUE(m.showAddSheet()) << "a blank name keeps the sheet open";
    EXPECT_EQ(m.newOptionText(), "   ");
    EXPECT_EQ(m.allOptions(Category::Tone).size(), 4);

    m.setNewOptionText("  Robot \n");
    m.setNewOptionDescription("  Beeps  ");
    // Name and description are both trimmed. The new name is appended at the end and enabled, and
    // the sheet closes with both fields cleared.
    m.addOption();
    EXPECT_FALSE(m.showAddSheet());
    EXPECT_TRUE(m.newOptionText().isEmpty());
    EXPECT_TRUE(m.newOptionDescription().isEmpty());
    EXPECT_EQ(m.allOptions(Category::Tone).last(), "Robot");
    EXPECT_TRUE(m.enabledOptions(Category::Tone).contains("Robot"));
    EXPECT_EQ(m.customDescription("Robot"), "Beeps");

    // A built-in typed in other letter case enables the listed built-in; the description stays
    // under the typed form.
    m.beginAddOption(Category::Tone);
    m.setNewOptionText("CASUAL");
    m.setNewOptionDescription("relaxed");
    m.addOption();
    EXPECT_EQ(m.allOptions(Category::Tone).count("Casual"), 1);
    EXPECT_TRUE(m.enabledOptions(Category::Tone).contains("Casual"));
    EXPECT_EQ(m.customDescription("CASUAL"), "relaxed");

    // A custom name listed in another case: nothing appended, the typed form enters the set.
    m.toggleOption("Pirate", Category::Tone);
    m.beginAddOption(Category::Tone);
    m.setNewOptionText("pirate");
    m.addOption();
    // Still five entries (Pirate, Professional, Friendly, Casual, Robot), because "pirate" matches
    // the listed "Pirate" ignoring case.
    EXPECT_EQ(m.allOptions(Category::Tone).size(), 5);
    EXPECT_FALSE(m.enabledOptions(Category::Tone).contains("Pirate"));
    EXPECT_TRUE(m.enabledOptions(Category::Tone).contains("pirate"));
}

TEST_F(StyleModelTest, EditingRenamesInPlaceAndDeletingDropsTheDescriptionEverywhere)
{
    StylePreferences stored;
    stored.tone = QList<ModifierOption>{option("Pirate", "Arr"), option("Robot")};
    stored.format = QList<ModifierOption>{option("Pirate")};
    h.store(stored);
    StyleModel &m = model();

    m.beginEditOption("Pirate", Category::Tone);
    // Starting an edit loads the option's current description into the edit field.
    EXPECT_EQ(m.editDescriptionText(), "Arr");
    m.setEditOptionText(" ");
    // A name that trims to empty is rejected and the edit sheet stays open.
    m.saveEditedOption();
    EXPECT_TRUE(m.showEditSheet());

    m.setEditOptionText(" Corsair ");
    m.setEditDescriptionText(" Yo ho ");
    // The trimmed new name replaces the old one at the same index, keeps its enabled state and
    // carries the trimmed description, which leaves the old name.
    m.saveEditedOption();
    EXPECT_FALSE(m.showEditSheet());
    EXPECT_EQ(m.allOptions(Category::Tone).first(), "Corsair");
    EXPECT_TRUE(m.enabledOptions(Category::Tone).contains("Corsair"));
    EXPECT_EQ(m.customDescription("Corsair"), "Yo ho");
    EXPECT_EQ(m.customDescription("Pirate"), std::nullopt);
    // The Format list's own Pirate keeps its name, because only the edited category renames.
    EXPECT_EQ(m.allOptions(Category::Format).first(), "Pirate") << "only the edited category renames";

    // A disabled option stays disabled under its new name; an emptied description goes.
    m.toggleOption("Robot", Category::Tone);
    m.beginEditOption("Robot", Category::Tone);
    m.setEditOptionText("Android");
    m.saveEditedOption();
    EXPECT_EQ(m.allOptions(Category::Tone).at(1), "Android");
    EXPECT_FALSE(m.enabledOptions(Category::Tone).contains("Android"));
    m.beginEditOption("Corsair", Category::Tone);
    m.setEditDescriptionText("  ");
    m.saveEditedOption();
    EXPECT_EQ(m.customDescription("Corsair"), std::nullopt);

    // Descriptions are keyed by name alone, so this sets the description seen for Pirate in every
    // category. Deleting Pirate from Format then removes that description entirely.
    m.beginEditOption("Pirate", Category::Format);
    m.setEditDescriptionText("shared");
    m.saveEditedOption();
    m.deleteOption("Pirate", Category::Format);
    EXPECT_FALSE(m.allOptions(Category::Format).contains("Pirate"));
    EXPECT_EQ(m.customDescription("Pirate"), std::nullopt);
}

TEST_F(StyleModelTest, UnsavedChangesFollowTheStateBackAndForth)
{
    // Unsaved changes come from comparing the state, not from counting edits, so toggling Casual
    // back clears the flag.
    StyleModel &m = model();
    m.toggleOption("Casual", Category::Tone);
    EXPECT_TRUE(m.hasUnsavedChanges());
    m.toggleOption("Casual", Category::Tone);
    EXPECT_FALSE(m.hasUnsavedChanges());
}

TEST_F(StyleModelTest, SaveOutcomes)
{
    struct Case {
        const char *name;
        LoopbackHttpServer::Response answer;
        bool dismiss;
        QString toast;
        bool shouldDismiss;
        bool unsavedAfter; // the pane still shows changes to save
    };
    // A reply listing fewer tone options than were sent, which the model reports as a partial
    // save.
    const QByteArray shorter = R"({"stylePreferences":{"tone":["Professional"]}})";
    // Complete and partial saves and a 500 failure show their toasts. Saving with dismiss shows no
    // toast and asks to dismiss instead. Failure and partial saves leave changes still to save.
    const QList<Case> cases{
        {"complete", LoopbackHttpServer::Response::json(200, "{}"), false, "Preference saved!", false, false},
        {"partial", LoopbackHttpServer::Response::json(200, shorter), false,
         "Some options couldn't be saved — a category is full.", false, true},
        {"failure", LoopbackHttpServer::Response::json(500, "{}"), false, "Failed to save preferences", false, true},
        {"complete, dismissing", LoopbackHttpServer::Response::json(200, "{}"), true, "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyleTestHarness harness;
        StyleModel m(harness.style(), catalogue::reader());
        harness.server.enqueue("/saveStylePreferences", c.answer);
        const StylePreferences before = m.savedPreferences();
        m.toggleOption("Casual", Category::Tone);
        m.save(c.dismiss);
        EXPECT_TRUE(m.isSaving());
        // A second save while the first runs sends nothing, which the single recorded request
        // below confirms.
        m.save(c.dismiss); // ignored while the first runs
        ASSERT_TRUE(StyleTestHarness::waitFor([&] { return !m.isSaving(); }));
        EXPECT_EQ(harness.server.requests().size(), 1);
        EXPECT_EQ(m.toastMessage(), c.toast);
        EXPECT_EQ(m.showToast(), !c.toast.isEmpty());
        EXPECT_EQ(m.shouldDismiss(), c.shouldDismiss);
        EXPECT_EQ(m.hasUnsavedChanges(), c.unsavedAfter);
        // A failed save leaves the saved preferences exactly as they were before it.
        if (c.answer.status != 200) {
            EXPECT_EQ(m.savedPreferences(), before);
        }
    }
}

TEST_F(StyleModelTest, TheStoredGenderTravelsThroughAndAnEchoDoesNotKeepSaveEnabled)
{
    StylePreferences stored;
    stored.gender = "female";
    h.store(stored);
    StyleModel &m = model();
    EXPECT_EQ(m.currentPreferences().gender, "female");
    // The server answers with a gender of its own.
    h.server.enqueue("/saveStylePreferences",
                     LoopbackHttpServer::Response::json(200, R"({"stylePreferences":{"gender":"other",
                         "tone":["Professional","Friendly"],"format":["Email","Bullet points"],
                         "recipient":["Manager"]}})"));
    m.toggleOption("Casual", Category::Tone);
    saveAndWait();
    // The first save sends the stored gender, even though the reply then carries another gender.
    EXPECT_EQ(h.sentBody(0).value("gender").toString(), "female");
    // The echoed lists match what was sent (Casual turned off), so no change remains and Save
    // turns off.
    EXPECT_FALSE(m.hasUnsavedChanges());
    EXPECT_EQ(m.toastMessage(), "Preference saved!");

    m.toggleOption("Casual", Category::Tone);
    saveAndWait();
    // The echoed preferences replace the saved ones, so the next save sends the server's "other".
    EXPECT_EQ(h.sentBody(1).value("gender").toString(), "other") << "what is stored now travels on";
}

TEST_F(StyleModelTest, WithoutCatalogueLanguagesTheStoredTranslateListTravelsThrough)
{
    StylePreferences stored;
    stored.translate = QStringList{"German"};
    h.store(stored);
    // Only the category file is served. Without commands.json there are no catalogue languages to
    // match, so the stored translate list passes through unchanged and is sent as it was stored.
    StyleModel &m = model(ResourceReader([](const QString &name) -> std::optional<QByteArray> {
        if (name == QLatin1String("query_categories.json")) {
            return catalogue::kCategories;
        }
        return std::nullopt; // no commands.json
    }));
    EXPECT_EQ(m.currentPreferences().translate, QStringList{"German"});
    m.toggleOption("Casual", Category::Tone);
    saveAndWait();
    EXPECT_EQ(h.sentBody(0).value("translate").toArray(), QJsonArray{"German"});
}
