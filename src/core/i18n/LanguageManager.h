#pragma once

#include "core/i18n/StringsTable.h"
#include "core/store/UserDefaultsManager.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <optional>

namespace brevilox {

// The in-app language: resolves the language in force from the stored preference and the
// localisations the application carries (the "<code>.lproj" folders of its resources), publishes
// it, and installs that language's table as the source of every text (see localized()).
class LanguageManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString effectiveLanguage READ effectiveLanguage NOTIFY effectiveLanguageChanged)

public:
    struct Language {
        QString code;
        QString autonym; // the language's name in that language, first letter upper-cased
        bool operator==(const Language &) const = default;
    };

    // `resourceRoot` holds the "<code>.lproj/Localizable.strings" tables (the application's Qt
    // resources by default); `systemLanguages` are the user's system language preferences, best
    // first (BCP 47 or POSIX style). Creation publishes the resolved language but installs nothing.
    explicit LanguageManager(UserDefaultsManager &defaults, QString resourceRoot = QStringLiteral(":/"),
                             QStringList systemLanguages = QLocale::system().uiLanguages(),
                             QObject *parent = nullptr);
    ~LanguageManager() override;

    // Always one of the application's localisations other than "Base", or "en" when it has none.
    QString effectiveLanguage() const { return m_effectiveLanguage; }

    // The table of the language in force; absent until a language was installed, and absent when
    // the language's table cannot be loaded (lookups then use the main table).
    std::shared_ptr<const StringsTable> activeLanguageBundle() const { return m_activeTable; }

    // Stores the choice (absent = follow the system), then resolves and installs it.
    void setLanguage(const std::optional<QString> &code);
    // Resolves and installs the stored choice without storing anything; run once at start-up.
    void refresh();

    // The localisations without "Base", each under its own name, sorted by those names.
    QList<Language> availableLanguages() const;
    // The preferred code when the application carries it exactly, else the best match for the
    // system languages, else "en".
    QString resolveLanguage(const std::optional<QString> &preferred) const;
    // Loads "<code>.lproj/Localizable.strings" for a code this manager resolved and makes it the
    // active table (or clears the active table when it cannot be loaded).
    void installBundle(const QString &code);
    void installQtTranslation(const QString &code);

    // The localisation codes the resources carry, in folder order, "Base" included.
    QStringList localizations() const;

signals:
    // After every setLanguage() and refresh(), once the new table is installed, so that whoever
    // rebuilds on it already reads the new texts.
    void effectiveLanguageChanged();

private:
    void apply(const std::optional<QString> &preferred);

    UserDefaultsManager &m_defaults;
    QString m_resourceRoot;
    QStringList m_systemLanguages;
    QString m_effectiveLanguage;
    std::shared_ptr<const StringsTable> m_activeTable;
    std::unique_ptr<QTranslator> m_qtTranslator; // Qt's own texts in the same language
    bool m_installed = false; // refresh() or setLanguage() has run: the texts follow this manager
    bool m_storing = false;   // setLanguage() is storing the choice it applies itself
};

} // namespace brevilox
