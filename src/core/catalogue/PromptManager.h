#pragma once

#include "base/AppError.h"
#include "core/catalogue/Command.h"
#include "core/catalogue/QueryCategory.h"
#include "core/i18n/ResourceReader.h"
#include "core/store/UserDefaultsManager.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>

#include <optional>

namespace brevilox {

// The command catalogue: loads "commands.json" and "query_categories.json" once per process,
// merges the user's style preferences into it, and keeps the user's last command selection.
// Its state belongs to the UI thread; nobody is notified when it changes (readers read it when
// they need it).
class PromptManager final : public QObject {
    Q_OBJECT
public:
    static inline const QString kSelectedCommand = QStringLiteral("prompt_selected_command");
    static inline const QString kSelectedSubCommands = QStringLiteral("prompt_selected_subcommands");
    static inline const QString kSelectedModifiers = QStringLiteral("prompt_selected_modifiers");

    // A catalogue resource that is not there.
    class ConfigError final : public AppError {
    public:
        explicit ConfigError(QString fileName) : m_fileName(std::move(fileName)) {}
        QString fileName() const { return m_fileName; }
        QString description() const override { return QStringLiteral("Config file not found: ") + m_fileName; }
        QString domain() const override { return QStringLiteral("ConfigError"); }
        int code() const override { return 0; }

    private:
        QString m_fileName;
    };

    // The two documents. Strict: one malformed record fails the whole document.
    struct CommandsConfig {
        QList<Command> allCommands;
        static std::optional<CommandsConfig> fromJson(const QByteArray &json);
    };
    struct QueryCategoriesConfig {
        QList<QueryCategory> queryCategories;
        static std::optional<QueryCategoriesConfig> fromJson(const QByteArray &json);
    };

    struct SavedSelection {
        std::optional<QString> commandKey;
        std::optional<QStringList> subCommandKeys;
        QMap<QString, QStringList> modifierKeys;
    };

    // `resources` is read on a worker thread.
    explicit PromptManager(UserDefaultsManager &defaults, ResourceReader resources = ResourceReader::application(),
                           QObject *parent = nullptr);

    // Reads and decodes both documents off the UI thread and applies them on it, then merges the
    // style preferences. A failed attempt is retried once at once; after a second failure the
    // catalogue stays empty. Only the first call that finds the catalogue unloaded does work;
    // it never throws.
    QCoro::Task<> loadConfiguration();

    const QHash<QString, Command> &commands() const { return m_commands; }
    const QList<Command> &commandsArray() const { return m_commandsArray; }
    const QHash<QString, QueryCategory> &modifierCategories() const { return m_modifierCategories; }
    const QList<QueryCategory> &modifierCategoriesArray() const { return m_modifierCategoriesArray; }
    bool isConfigLoaded() const { return m_isConfigLoaded; }
    const QList<Command> &bundledCommands() const { return m_bundledCommands; }
    const QList<QueryCategory> &bundledModifierCategories() const { return m_bundledModifierCategories; }
    std::optional<QString> mergedStyleStamp() const { return m_mergedStyleStamp; }

    // Narrows "tone", "format" and "recipient" to the chosen options (plus the user's own) and the
    // "translate" languages to the preferred ones; records the stamp the merge was made from.
    // Callers reset the categories to the bundled ones first.
    void applyStylePreferences();
    void applyTranslateLanguages(const std::optional<QStringList> &languages);
    // Merges again when the stored style stamp differs from the one the lists were merged from.
    void refreshStylePreferencesIfNeeded();

    void saveSelection(const QString &commandKey, const std::optional<QStringList> &subCommandKeys,
                       const QMap<QString, QStringList> &modifierKeys);
    SavedSelection loadSelection() const;

private:
    struct Catalogue {
        QList<Command> commands;
        QList<QueryCategory> categories;
    };
    static std::optional<Catalogue> readCatalogue(const ResourceReader &resources);
    void applyCatalogue(const Catalogue &catalogue);
    std::optional<QString> storedStyleStamp() const;

    UserDefaultsManager &m_defaults;
    ResourceReader m_resources;

    QHash<QString, Command> m_commands;
    QList<Command> m_commandsArray;
    QHash<QString, QueryCategory> m_modifierCategories;
    QList<QueryCategory> m_modifierCategoriesArray;
    bool m_isConfigLoaded = false;
    QList<QueryCategory> m_bundledModifierCategories;
    QList<Command> m_bundledCommands;
    std::optional<QString> m_mergedStyleStamp;
};

} // namespace brevilox
