#pragma once

#include "core/catalogue/Command.h"
#include "core/catalogue/Query.h"
#include "core/i18n/ResourceReader.h"
#include "core/style/StylePreferences.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

namespace brevilox {

class StyleService;

// The state behind the Style settings pane: for each of the three style categories (tone, format,
// recipient) an ordered list of option names with a set of enabled names, the users' descriptions
// of their own options, and the chosen translate languages. Built from the built-in options of
// "query_categories.json" and the preferences the style service holds; turned back into
// preferences and saved through that service.
//
// Names are compared exactly, except against built-in titles and when an added name is looked for
// among the listed ones: there letter case is ignored.
//
// Two fields the pane has no control for travel through unchanged: the stored gender (never part
// of the unsaved-changes comparison) and, when the catalogue offers no languages, the stored
// translate list. Sending them empty would wipe what the user chose elsewhere.
class StyleModel final : public QObject {
    Q_OBJECT
public:
    enum class Category { Tone, Format, Recipient };
    static constexpr Category kCategories[] = {Category::Tone, Category::Format, Category::Recipient};

    // "Tone", "Format", "Recipient": the English names, also the headings' text keys.
    static QString rawValue(Category category);
    static std::optional<Category> fromRawValue(const QString &raw);
    // The localised prompt of the sheets' name field ("Enter a new tone", ...).
    static QString placeholder(Category category);
    // The catalogue's key of the category ("tone", ...).
    static QString catalogueKey(Category category);

    // Reads the catalogue from `resources` and the preferences once from `service`.
    explicit StyleModel(StyleService &service, const ResourceReader &resources = ResourceReader::application(),
                        QObject *parent = nullptr);

    // --- options ---
    QStringList allOptions(Category category) const { return m_lists[index(category)]; }
    QSet<QString> enabledOptions(Category category) const { return m_enabled[index(category)]; }
    bool isCustomOption(const QString &name, Category category) const;
    std::optional<QString> customDescription(const QString &name) const;
    QSet<QString> enabledLanguageTitles() const { return m_enabledLanguageTitles; }

    void toggleOption(const QString &name, Category category);
    // Moves `dragged` to the place of `target`; nothing when they are equal or either is not listed.
    void moveOption(const QString &dragged, const QString &target, Category category);
    void deleteOption(const QString &name, Category category);

    // --- add sheet ---
    void beginAddOption(Category category);
    // Trimmed; a blank name leaves the sheet open and changes nothing.
    void addOption();
    bool showAddSheet() const { return m_showAddSheet; }
    void setShowAddSheet(bool shown);
    Category addCategory() const { return m_addCategory; }
    QString newOptionText() const { return m_newOptionText; }
    void setNewOptionText(const QString &text) { m_newOptionText = text; }
    QString newOptionDescription() const { return m_newOptionDescription; }
    void setNewOptionDescription(const QString &text) { m_newOptionDescription = text; }

    // --- edit sheet ---
    void beginEditOption(const QString &name, Category category);
    // Trimmed; a blank name leaves the sheet open and changes nothing.
    void saveEditedOption();
    bool showEditSheet() const { return m_showEditSheet; }
    void setShowEditSheet(bool shown);
    QString editingOption() const { return m_editingOption; }
    Category editingCategory() const { return m_editingCategory; }
    QString editOptionText() const { return m_editOptionText; }
    void setEditOptionText(const QString &text) { m_editOptionText = text; }
    QString editDescriptionText() const { return m_editDescriptionText; }
    void setEditDescriptionText(const QString &text) { m_editDescriptionText = text; }

    // --- drag ---
    std::optional<QString> draggedOption() const { return m_draggedOption; }
    void setDraggedOption(const std::optional<QString> &name) { m_draggedOption = name; }

    // --- preferences and saving ---
    // The preferences the current state stands for.
    StylePreferences currentPreferences() const;
    // What is known to be stored (at creation, then what each save returned).
    StylePreferences savedPreferences() const { return m_savedPreferences; }
    // The current state differs from the stored one; the gender, which this pane never edits,
    // takes no part.
    bool hasUnsavedChanges() const;
    bool isSaving() const { return m_isSaving; }
    // Starts a save and returns at once; ignored while one runs. The outcome comes as a toast
    // request (or, with `dismissAfterSave` and nothing dropped, as shouldDismiss()).
    void save(bool dismissAfterSave = false);
    bool showToast() const { return m_showToast; }
    void setShowToast(bool shown);
    QString toastMessage() const { return m_toastMessage; }
    bool shouldDismiss() const { return m_shouldDismiss; }

signals:
    // Lists, enabled sets or descriptions changed.
    void optionsChanged();
    void sheetsChanged();
    void savingChanged();
    void savedPreferencesChanged();
    void toastChanged();

private:
    static int index(Category category) { return static_cast<int>(category); }
    const QList<Query> &builtIns(Category category) const { return m_queries[index(category)]; }
    void loadQueryCategories(const ResourceReader &resources);
    void loadSavedPreferences();
    void finishSave(const std::optional<StylePreferences> &stored, const StylePreferences &sent, bool dismissAfterSave);

    StyleService &m_service;
    QStringList m_lists[3];
    QSet<QString> m_enabled[3];
    QList<Query> m_queries[3];
    QHash<QString, QString> m_customDescriptions;
    QSet<QString> m_enabledLanguageTitles;
    QList<Command> m_translateLanguages;
    // Carried through unchanged: the pane has no control for them.
    std::optional<QString> m_storedGender;
    std::optional<QStringList> m_storedTranslate;

    bool m_showAddSheet = false;
    Category m_addCategory = Category::Tone;
    QString m_newOptionText;
    QString m_newOptionDescription;
    bool m_showEditSheet = false;
    QString m_editingOption;
    Category m_editingCategory = Category::Tone;
    QString m_editOptionText;
    QString m_editDescriptionText;
    std::optional<QString> m_draggedOption;

    bool m_showToast = false;
    QString m_toastMessage;
    bool m_isSaving = false;
    bool m_shouldDismiss = false;
    StylePreferences m_savedPreferences;
};

} // namespace brevilox
