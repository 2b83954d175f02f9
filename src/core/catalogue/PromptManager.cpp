/*
 * Loads the command catalogue from two bundled JSON resources on a worker thread and applies it on
 * the UI thread. It keeps each list twice, once keyed and once ordered, along with untouched
 * bundled copies. After the catalogue is applied, the user's style preferences narrow the "tone",
 * "format" and "recipient" categories and the "translate" sub-commands. The stored style stamp is
 * recorded at each merge, so refreshStylePreferencesIfNeeded can redo the merge from the bundled
 * copies when the stamp changes. The merge methods do nothing until loadConfiguration has filled
 * the bundled lists. The user's last selection is written to and read back from the settings
 * store.
 */
#include "core/catalogue/PromptManager.h"

#include "base/Completion.h"
#include "base/JsonFields.h"
#include "base/KeyedDictionary.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QThreadPool>

namespace brevilox {
namespace {

// Gives nothing both when the text does not parse and when the root is an array or a scalar, so
// callers need only one check.
std::optional<QJsonObject> documentObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// A name matches an option when it equals the key, the value or the title, ignoring case. For
// example, "Formal" matches an option titled "formal" even when its key differs.
bool matchesName(const QString &name, const Query &query)
{
    return name.compare(query.key, Qt::CaseInsensitive) == 0 || name.compare(query.value, Qt::CaseInsensitive) == 0
        || name.compare(query.title, Qt::CaseInsensitive) == 0;
}

} // namespace

// Nothing is returned on unparsable text or a non-object root. Otherwise the config is returned
// only if fields.ok is still set after reading "allCommands".
std::optional<PromptManager::CommandsConfig> PromptManager::CommandsConfig::fromJson(const QByteArray &json)
{
    const auto object = documentObject(json);
    if (!object) {
        return std::nullopt;
    }
    JsonFields fields{*object};
    CommandsConfig config;
    config.allCommands = fields.requiredList<Command>(QStringLiteral("allCommands"), &Command::fromJson);
    return fields.ok ? std::optional(config) : std::nullopt;
}

// Follows the same rule as CommandsConfig::fromJson, applied to "queryCategories".
std::optional<PromptManager::QueryCategoriesConfig> PromptManager::QueryCategoriesConfig::fromJson(const QByteArray &json)
{
    const auto object = documentObject(json);
    if (!object) {
        return std::nullopt;
    }
    JsonFields fields{*object};
    QueryCategoriesConfig config;
    config.queryCategories =
        fields.requiredList<QueryCategory>(QStringLiteral("queryCategories"), &QueryCategory::fromJson);
    return fields.ok ? std::optional(config) : std::nullopt;
}

PromptManager::PromptManager(UserDefaultsManager &defaults, ResourceReader resources, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_resources(std::move(resources))
{
}

// Both documents must be present and decode for a Catalogue to be returned. A missing resource
// throws ConfigError, while a document that does not decode returns nothing directly.
std::optional<PromptManager::Catalogue> PromptManager::readCatalogue(const ResourceReader &resources)
{
    // Runs on a worker thread: touches nothing but the reader and its own locals.
    try {
        const auto commandsData = resources.read(QStringLiteral("commands.json"));
        if (!commandsData) {
            throw ConfigError(QStringLiteral("commands.json"));
        }
        auto commands = CommandsConfig::fromJson(*commandsData);
        if (!commands) {
            return std::nullopt;
        }
        const auto categoriesData = resources.read(QStringLiteral("query_categories.json"));
        if (!categoriesData) {
            throw ConfigError(QStringLiteral("query_categories.json"));
        }
        auto categories = QueryCategoriesConfig::fromJson(*categoriesData);
        if (!categories) {
            return std::nullopt;
        }
        return Catalogue{std::move(commands->allCommands), std::move(categories->queryCategories)};
    } catch (const std::exception &) {
        // A failed attempt; why it failed is not reported anywhere.
        return std::nullopt;
    }
}

QCoro::Task<> PromptManager::loadConfiguration()
{
    if (m_isConfigLoaded) {
        co_return;
    }
    bool retried = false;
    // The coroutine resumes later, possibly after the manager is gone; this guard then becomes
    // null and stops any use of members.
    QPointer<PromptManager> self(this);
    // A local copy is captured by the worker so that the worker thread never reads the manager's
    // own member.
    const ResourceReader resources = m_resources;
    while (true) {
        Completion<std::optional<Catalogue>> attempt;
        // The worker reads the resources, then queues the completion onto the application object's
        // thread, so the co_await below resumes where the catalogue state lives.
        QThreadPool::globalInstance()->start([resources, attempt] {
            std::optional<Catalogue> catalogue = readCatalogue(resources);
            // Back to the UI thread, where the catalogue state lives.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [attempt, catalogue] { attempt.complete(catalogue); },
                Qt::QueuedConnection);
        });
        const std::optional<Catalogue> catalogue = co_await attempt;
        if (!self) {
            co_return;
        }
        if (catalogue) {
            applyCatalogue(*catalogue);
            co_return;
        }
        // After the second failed attempt the manager is marked loaded with empty lists, so later
        // calls return at once instead of reading again.
        if (retried) {
            m_isConfigLoaded = true;
            co_return;
        }
        // On the first failure the loop runs exactly one more attempt.
        retried = true;
    }
}

// The bundled copies are kept unmerged so later merges can restart from them. The loaded flag is
// set only after the style preferences have been merged.
void PromptManager::applyCatalogue(const Catalogue &catalogue)
{
    const auto byKey = [](const auto &element) { return element.key; };
    m_bundledCommands = catalogue.commands;
    m_commands = keyedDictionary(catalogue.commands, byKey);
    m_commandsArray = catalogue.commands;
    m_bundledModifierCategories = catalogue.categories;
    m_modifierCategories = keyedDictionary(catalogue.categories, byKey);
    m_modifierCategoriesArray = catalogue.categories;
    applyStylePreferences();
    m_isConfigLoaded = true;
}

// This is absent when no stamp has ever been stored.
std::optional<QString> PromptManager::storedStyleStamp() const
{
    return m_defaults.store().stringValue(UserDefaultsManager::kStylePreferencesStamp);
}

void PromptManager::applyStylePreferences()
{
    // The stamp is recorded even when there are no preferences, so a later refresh sees a match
    // and does not merge again for nothing.
    m_mergedStyleStamp = storedStyleStamp();
    const std::optional<StylePreferences> preferences = m_defaults.stylePreferences();
    // Absent preferences pass no languages, which leaves the translate sub-commands unfiltered.
    applyTranslateLanguages(preferences ? preferences->translate : std::nullopt);
    if (!preferences) {
        return;
    }
    const QList<QPair<QString, std::optional<QList<ModifierOption>>>> styleCategories{
        {QStringLiteral("tone"), preferences->tone},
        {QStringLiteral("format"), preferences->format},
        {QStringLiteral("recipient"), preferences->recipient},
    };
    for (const auto &[categoryKey, options] : styleCategories) {
        const auto found = m_modifierCategories.constFind(categoryKey);
        // A category the catalogue lacks, or one with no stored choice, keeps its current options.
        if (found == m_modifierCategories.constEnd() || !options) {
            continue;
        }
        QueryCategory category = *found;
        QStringList names;
        for (const ModifierOption &option : *options) {
            names.append(option.name);
        }
        // The catalogue's options in the catalogue's order, then the user's own in the user's.
        QList<Query> kept;
        // For example, with options [formal, casual, friendly] and names ["Friendly", "Pirate"],
        // friendly is kept. "Pirate" matches nothing, so it is appended as a custom option, giving
        // [friendly, Pirate]. An empty name list leaves the category with no options.
        for (const Query &query : category.queries) {
            if (std::any_of(names.cbegin(), names.cend(), [&query](const QString &name) { return matchesName(name, query); })) {
                kept.append(query);
            }
        }
        for (const QString &name : names) {
            if (std::none_of(kept.cbegin(), kept.cend(), [&name](const Query &query) { return matchesName(name, query); })) {
                kept.append(Query::custom(name));
            }
        }
        category.queries = kept;
        // The keyed and ordered copies must agree. In the list, only the first entry with this key
        // is replaced.
        m_modifierCategories.insert(categoryKey, category);
        for (QueryCategory &listed : m_modifierCategoriesArray) {
            if (listed.key == categoryKey) {
                listed = category;
                break;
            }
        }
    }
}

// The commands are rebuilt from the bundled list each time, so an earlier filter never narrows a
// later one. Only the "translate" command, and only when it has sub-commands and languages are
// given, is filtered.
void PromptManager::applyTranslateLanguages(const std::optional<QStringList> &languages)
{
    if (m_bundledCommands.isEmpty()) {
        return;
    }
    QList<Command> commands;
    for (Command command : m_bundledCommands) {
        if (command.key == QLatin1String("translate") && command.subCommands && languages) {
            command.subCommands = Command::filterPreferred(*command.subCommands, languages);
        }
        commands.append(command);
    }
    m_commands = keyedDictionary(commands, [](const Command &command) { return command.key; });
    m_commandsArray = commands;
}

void PromptManager::refreshStylePreferencesIfNeeded()
{
    if (m_bundledModifierCategories.isEmpty()) {
        return;
    }
    // Two absent stamps compare equal, so the lists stay as merged.
    if (storedStyleStamp() == m_mergedStyleStamp) {
        return;
    }
    // The categories are reset to the bundled ones first, because applyStylePreferences narrows
    // whatever lists it finds.
    m_modifierCategories = keyedDictionary(m_bundledModifierCategories, [](const QueryCategory &c) { return c.key; });
    m_modifierCategoriesArray = m_bundledModifierCategories;
    applyStylePreferences();
}

void PromptManager::saveSelection(const QString &commandKey, const std::optional<QStringList> &subCommandKeys,
                                  const QMap<QString, QStringList> &modifierKeys)
{
    SettingsStore &store = m_defaults.store();
    store.setString(kSelectedCommand, commandKey);
    // Absent sub-commands remove the stored list, so loadSelection reports absent rather than a
    // stale list.
    if (subCommandKeys) {
        store.setStringList(kSelectedSubCommands, *subCommandKeys);
    } else {
        store.remove(kSelectedSubCommands);
    }
    // The modifiers are stored as an object mapping each category key to an array of option keys.
    QJsonObject modifiers;
    for (auto it = modifierKeys.constBegin(); it != modifierKeys.constEnd(); ++it) {
        modifiers.insert(it.key(), QJsonArray::fromStringList(it.value()));
    }
    store.setDictionary(kSelectedModifiers, modifiers);
}

PromptManager::SavedSelection PromptManager::loadSelection() const
{
    const SettingsStore &store = m_defaults.store();
    SavedSelection saved;
    saved.commandKey = store.stringValue(kSelectedCommand);
    saved.subCommandKeys = store.stringListValue(kSelectedSubCommands);
    // Any malformed entry drops the whole modifier map but keeps the command and sub-command keys.
    // For example, {"tone":["formal"],"format":3} yields no modifiers.
    if (const auto modifiers = store.dictionaryValue(kSelectedModifiers)) {
        for (auto it = modifiers->constBegin(); it != modifiers->constEnd(); ++it) {
            if (!it.value().isArray()) {
                return SavedSelection{saved.commandKey, saved.subCommandKeys, {}};
            }
            QStringList keys;
            for (const QJsonValue &key : it.value().toArray()) {
                if (!key.isString()) {
                    return SavedSelection{saved.commandKey, saved.subCommandKeys, {}};
                }
                keys.append(key.toString());
            }
            saved.modifierKeys.insert(it.key(), keys);
        }
    }
    return saved;
}

} // namespace brevilox
