/*
 * Holds the Style pane's editable state and converts it to and from StylePreferences. The
 * constructor reads each category's built-in options from the catalogue, then fills the ordered
 * lists and enabled sets from the service's stored preferences. The option methods change the
 * lists, enabled sets and descriptions and emit optionsChanged or sheetsChanged, and
 * currentPreferences rebuilds preferences from that state. save takes a snapshot, runs the
 * service's save as a coroutine nobody awaits, and finishSave records what was stored and chooses
 * a toast or the dismiss flag.
 */
#include "shell/style/StyleModel.h"

#include "core/i18n/Localization.h"
#include "base/LogCategories.h"
#include "core/catalogue/QueryCategory.h"
#include "core/style/StyleService.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace brevilox {

namespace {

bool equalsIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype countOf(const std::optional<QList<ModifierOption>> &list)
{
    return list ? list->size() : 0;
}

// A save nobody awaits; the model learns its outcome through finish, if it still exists.
QCoro::Task<> runSave(QPointer<StyleModel> model, StyleService *service, StylePreferences sent,
                      std::function<void(StyleModel &, const std::optional<StylePreferences> &)> finish)
{
    // Stays nullopt when the service's save throws, and finishSave reads that as a failure.
    std::optional<StylePreferences> stored;
    try {
        stored = co_await service->save(sent);
    } catch (...) {
        // The user sees the failure toast; the error itself says nothing they can act on.
        qCInfo(lcShell) << "saving the style preferences failed";
    }
    // The QPointer is null if the model was destroyed while the save was pending, so finish is
    // skipped instead of touching a dead object.
    if (model) {
        finish(*model, stored);
    }
}

} // namespace

QString StyleModel::rawValue(Category category)
{
    switch (category) {
    case Category::Tone:
        return QStringLiteral("Tone");
    case Category::Format:
        return QStringLiteral("Format");
    case Category::Recipient:
        return QStringLiteral("Recipient");
    }
    // Reached only for a value outside the three enumerators; it yields an empty string.
    return {};
}

std::optional<StyleModel::Category> StyleModel::fromRawValue(const QString &raw)
{
    // The match is exact and case-sensitive, so "tone" gives nullopt.
    for (const Category category : kCategories) {
        if (rawValue(category) == raw) {
            return category;
        }
    }
    return std::nullopt;
}

QString StyleModel::placeholder(Category category)
{
    switch (category) {
    case Category::Tone:
        return localized(QStringLiteral("Enter a new tone"));
    case Category::Format:
        return localized(QStringLiteral("Enter a new format"));
    case Category::Recipient:
        return localized(QStringLiteral("Enter a new recipient"));
    }
    return {};
}

QString StyleModel::catalogueKey(Category category)
{
    // For example, Category::Tone gives "tone", which is matched against QueryCategory::key.
    return rawValue(category).toLower();
}

StyleModel::StyleModel(StyleService &service, const ResourceReader &resources, QObject *parent)
    : QObject(parent), m_service(service)
{
    // Must run before loadSavedPreferences, which merges in the built-ins through builtIns().
    loadQueryCategories(resources);
    m_translateLanguages = Command::loadTranslateLanguages(resources);
    loadSavedPreferences();
}

void StyleModel::loadQueryCategories(const ResourceReader &resources)
{
    const std::optional<QByteArray> data = resources.read(QStringLiteral("query_categories.json"));
    // A missing resource or a document without a "queryCategories" array leaves all three built-in
    // lists empty, so every option then counts as custom.
    if (!data) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    const QJsonValue array = document.object().value(QStringLiteral("queryCategories"));
    if (!array.isArray()) {
        return;
    }
    // One malformed category fails the whole document: decode all before using any.
    QList<QueryCategory> categories;
    for (const QJsonValue &value : array.toArray()) {
        std::optional<QueryCategory> category = QueryCategory::fromJson(value);
        if (!category) {
            return;
        }
        categories.append(std::move(*category));
    }
    for (const QueryCategory &category : categories) {
        for (const Category own : kCategories) {
            if (category.key == catalogueKey(own)) {
                // Catalogue keys that match none of the three categories are ignored.
                m_queries[index(own)] = category.queries; // a later duplicate key wins
            }
        }
    }
}

void StyleModel::loadSavedPreferences()
{
    const StylePreferences stored = m_service.preferences();
    m_storedGender = stored.gender;
    m_storedTranslate = stored.translate;
    // The array follows the Category enum's order, so index(category) picks the matching field.
    const std::optional<QList<ModifierOption>> *storedLists[] = {&stored.tone, &stored.format, &stored.recipient};
    for (const Category category : kCategories) {
        const int i = index(category);
        const std::optional<QList<ModifierOption>> &list = *storedLists[i];
        m_lists[i].clear();
        m_enabled[i].clear();
        // With no stored list, every built-in is listed and enabled, in catalogue order.
        if (!list) {
            for (const Query &query : builtIns(category)) {
                m_lists[i].append(query.title);
                m_enabled[i].insert(query.title);
            }
            continue;
        }
        QStringList storedNames;
        // Stored options come first, in stored order, and all of them start enabled.
        for (const ModifierOption &option : *list) {
            storedNames.append(option.name);
            m_lists[i].append(option.name);
            m_enabled[i].insert(option.name);
            if (option.description && !option.description->isEmpty()) {
                m_customDescriptions.insert(option.name, *option.description);
            }
        }
        // Built-ins not already stored (ignoring case) are appended disabled. Example: stored
        // ["Casual"] and built-ins ["Formal", "casual"] give the list ["Casual", "Formal"] with
        // only "Casual" enabled.
        for (const Query &query : builtIns(category)) {
            const bool stored = std::any_of(storedNames.cbegin(), storedNames.cend(),
                                            [&](const QString &name) { return equalsIgnoringCase(name, query.title); });
            if (!stored) {
                m_lists[i].append(query.title);
            }
        }
    }
    // The languages that Command::filterPreferred keeps for the stored translate list start
    // enabled.
    for (const Command &language : Command::filterPreferred(m_translateLanguages, stored.translate)) {
        m_enabledLanguageTitles.insert(language.title);
    }
    // The baseline is taken from the freshly built state, so hasUnsavedChanges stays false until
    // the user changes something.
    m_savedPreferences = currentPreferences();
}

bool StyleModel::isCustomOption(const QString &name, Category category) const
{
    const QList<Query> &queries = builtIns(category);
    return std::none_of(queries.cbegin(), queries.cend(),
                        [&](const Query &query) { return equalsIgnoringCase(query.title, name); });
}

std::optional<QString> StyleModel::customDescription(const QString &name) const
{
    const auto it = m_customDescriptions.constFind(name);
    return it == m_customDescriptions.cend() ? std::nullopt : std::optional<QString>(*it);
}

void StyleModel::toggleOption(const QString &name, Category category)
{
    QSet<QString> &enabled = m_enabled[index(category)];
    // remove returns false when the name is absent, so this single call flips the state either
    // way.
    if (!enabled.remove(name)) {
        enabled.insert(name);
    }
    emit optionsChanged();
}

void StyleModel::moveOption(const QString &dragged, const QString &target, Category category)
{
    if (dragged == target) {
        return;
    }
    QStringList &list = m_lists[index(category)];
    const qsizetype source = list.indexOf(dragged);
    const qsizetype destination = list.indexOf(target);
    if (source < 0 || destination < 0) {
        return;
    }
    // The dragged option takes the target's index; those between shift towards its old place.
    list.move(source, destination);
    emit optionsChanged();
}

void StyleModel::deleteOption(const QString &name, Category category)
{
    // Descriptions are keyed by name alone, so this removes the description for that name in every
    // category.
    m_customDescriptions.remove(name);
    m_lists[index(category)].removeAll(name);
    m_enabled[index(category)].remove(name);
    emit optionsChanged();
}

void StyleModel::beginAddOption(Category category)
{
    m_addCategory = category;
    // The fields are cleared so the sheet opens blank each time.
    m_newOptionText.clear();
    m_newOptionDescription.clear();
    m_showAddSheet = true;
    emit sheetsChanged();
}

void StyleModel::setShowAddSheet(bool shown)
{
    if (m_showAddSheet != shown) {
        m_showAddSheet = shown;
        emit sheetsChanged();
    }
}

void StyleModel::addOption()
{
    const QString typed = m_newOptionText.trimmed();
    if (typed.isEmpty()) {
        return;
    }
    const QString description = m_newOptionDescription.trimmed();
    if (!description.isEmpty()) {
        m_customDescriptions.insert(typed, description); // under the name as typed
    }
    const int i = index(m_addCategory);
    QString resolved = typed;
    // A name that matches a built-in ignoring case takes the built-in's spelling; for example,
    // "formal" becomes "Formal".
    for (const Query &query : builtIns(m_addCategory)) {
        if (equalsIgnoringCase(query.title, typed)) {
            resolved = query.title;
            break;
        }
    }
    // An already listed name is not appended again; in either case the resolved name is enabled.
    const bool listed = std::any_of(m_lists[i].cbegin(), m_lists[i].cend(),
                                    [&](const QString &name) { return equalsIgnoringCase(name, resolved); });
    if (!listed) {
        m_lists[i].append(resolved);
    }
    m_enabled[i].insert(resolved);
    // The sheet closes and its fields clear only after a successful add.
    m_showAddSheet = false;
    m_newOptionText.clear();
    m_newOptionDescription.clear();
    emit optionsChanged();
    emit sheetsChanged();
}

void StyleModel::beginEditOption(const QString &name, Category category)
{
    // The original name is kept so the save can find the entry it renames; the text fields start
    // from the current values.
    m_editingOption = name;
    m_editingCategory = category;
    m_editOptionText = name;
    m_editDescriptionText = m_customDescriptions.value(name);
    m_showEditSheet = true;
    emit sheetsChanged();
}

void StyleModel::setShowEditSheet(bool shown)
{
    if (m_showEditSheet != shown) {
        m_showEditSheet = shown;
        emit sheetsChanged();
    }
}

void StyleModel::saveEditedOption()
{
    const QString newName = m_editOptionText.trimmed();
    if (newName.isEmpty()) {
        return;
    }
    const QString oldName = m_editingOption;
    const QString description = m_editDescriptionText.trimmed();
    // The old description is dropped first, so a rename moves it and a blank description clears
    // it.
    m_customDescriptions.remove(oldName);
    if (!description.isEmpty()) {
        m_customDescriptions.insert(newName, description);
    }
    if (newName != oldName) {
        const int i = index(m_editingCategory);
        // A renamed option keeps its place in the list.
        const qsizetype at = m_lists[i].indexOf(oldName);
        if (at >= 0) {
            m_lists[i][at] = newName;
        }
        // Only an enabled option stays enabled under its new name.
        if (m_enabled[i].remove(oldName)) {
            m_enabled[i].insert(newName);
        }
    }
    m_showEditSheet = false;
    emit optionsChanged();
    emit sheetsChanged();
}

StylePreferences StyleModel::currentPreferences() const
{
    StylePreferences preferences;
    preferences.gender = m_storedGender;
    std::optional<QList<ModifierOption>> *fields[] = {&preferences.tone, &preferences.format, &preferences.recipient};
    for (const Category category : kCategories) {
        const int i = index(category);
        QList<ModifierOption> selected;
        for (const QString &name : m_lists[i]) {
            // The list's order sets the saved order, and disabled names are skipped.
            if (m_enabled[i].contains(name)) {
                selected.append(ModifierOption{name, customDescription(name)});
            }
        }
        // A category with nothing enabled stays nullopt, which loadSavedPreferences reads back as
        // "all built-ins enabled".
        if (!selected.isEmpty()) {
            *fields[i] = selected;
        }
    }
    if (m_translateLanguages.isEmpty()) {
        // Without a catalogue of languages there is nothing to choose from: keep what is stored.
        preferences.translate = m_storedTranslate;
    } else {
        QStringList titles;
        for (const Command &language : m_translateLanguages) {
            if (m_enabledLanguageTitles.contains(language.title)) {
                titles.append(language.title);
            }
        }
        // Only a strict subset of languages is sent. With 5 languages and 3 enabled, three titles
        // go out; with all 5 enabled, translate stays nullopt.
        if (titles.size() < m_translateLanguages.size()) {
            preferences.translate = titles;
        }
    }
    return preferences;
}

bool StyleModel::hasUnsavedChanges() const
{
    // Gender is cleared on both copies, so a gender change that arrives from a save does not count
    // as unsaved.
    StylePreferences current = currentPreferences();
    StylePreferences saved = m_savedPreferences;
    current.gender.reset();
    saved.gender.reset();
    return current != saved;
}

void StyleModel::setShowToast(bool shown)
{
    if (m_showToast != shown) {
        m_showToast = shown;
        emit toastChanged();
    }
}

void StyleModel::save(bool dismissAfterSave)
{
    // A second save while one is running is dropped, not queued.
    if (m_isSaving) {
        return;
    }
    m_isSaving = true;
    emit savingChanged();
    // Captured by value in the callback, so the counts sent can later be compared with the counts
    // stored.
    const StylePreferences sent = currentPreferences();
    // runSave returns at its first suspension; its result arrives later through the callback.
    runSave(QPointer<StyleModel>(this), &m_service, sent,
            [sent, dismissAfterSave](StyleModel &model, const std::optional<StylePreferences> &stored) {
                model.finishSave(stored, sent, dismissAfterSave);
            });
}

void StyleModel::finishSave(const std::optional<StylePreferences> &stored, const StylePreferences &sent,
                            bool dismissAfterSave)
{
    // nullopt here means the service's save threw.
    if (!stored) {
        m_toastMessage = localized(QStringLiteral("Failed to save preferences"));
        m_showToast = true;
        emit toastChanged();
    } else {
        m_savedPreferences = *stored;
        // What is stored now is what later saves carry on.
        m_storedGender = stored->gender;
        // With a catalogue, translate comes from the enabled titles, so the stored list is
        // refreshed only when there is none.
        if (m_translateLanguages.isEmpty()) {
            m_storedTranslate = stored->translate;
        }
        emit savedPreferencesChanged();
        // A missing list counts as 0. Example: sending 8 tones and getting back 6 marks the save
        // as partial.
        const bool partial = countOf(stored->tone) < countOf(sent.tone)
                             || countOf(stored->format) < countOf(sent.format)
                             || countOf(stored->recipient) < countOf(sent.recipient);
        if (partial) {
            m_toastMessage = localized(QStringLiteral("Some options couldn't be saved — a category is full."));
            m_showToast = true;
            emit toastChanged();
        } else if (!dismissAfterSave) {
            m_toastMessage = localized(QStringLiteral("Preference saved!"));
            m_showToast = true;
            emit toastChanged();
        } else {
            // A full save with dismissal shows no toast; nothing in this file resets the flag.
            m_shouldDismiss = true;
        }
    }
    // Cleared on both the failure and the success paths, so another save can start.
    m_isSaving = false;
    emit savingChanged();
}

} // namespace brevilox
