#include "core/i18n/LanguageManager.h"

#include "core/i18n/Localization.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

#include <algorithm>

namespace brevilox {
namespace {

const QString kBase = QStringLiteral("Base");
const QString kLprojSuffix = QStringLiteral(".lproj");

QString normalized(const QString &code) { return QString(code).replace(QLatin1Char('_'), QLatin1Char('-')).toLower(); }

QString languagePart(const QString &code) { return normalized(code).section(QLatin1Char('-'), 0, 0); }

// The language's own name without a regional flavour: Qt names locales, not languages ("en" is
// en_US, "American English"; "es" is "español de España"), so take the name most of the
// language's locales share ("English", "español"); on a tie the shorter one.
QString nativeLanguageName(QLocale::Language language)
{
    QHash<QString, int> counts;
    for (const QLocale &locale : QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString name = locale.nativeLanguageName();
        if (!name.isEmpty()) {
            ++counts[name];
        }
    }
    QString best;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount || (it.value() == bestCount && it.key().size() < best.size())
            || (it.value() == bestCount && it.key().size() == best.size() && it.key() < best)) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

} // namespace

LanguageManager::LanguageManager(UserDefaultsManager &defaults, QString resourceRoot, QStringList systemLanguages,
                                 QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_resourceRoot(std::move(resourceRoot))
    , m_systemLanguages(std::move(systemLanguages))
{
    m_effectiveLanguage = resolveLanguage(m_defaults.preferredLanguage());
    // A choice changed elsewhere (a sign-out resets it) must change the texts too, or the language
    // picker and the interface would disagree.
    connect(&m_defaults, &UserDefaultsManager::preferredLanguageChanged, this, [this] {
        const std::optional<QString> preferred = m_defaults.preferredLanguage();
        if (m_installed && !m_storing && resolveLanguage(preferred) != m_effectiveLanguage) {
            apply(preferred);
        }
    });
}

LanguageManager::~LanguageManager()
{
    // Leave no table behind that this manager no longer vouches for.
    if (m_activeTable && activeLocalizationTable() == m_activeTable) {
        setActiveLocalizationTable(nullptr);
    }
}

QStringList LanguageManager::localizations() const
{
    const QDir root(m_resourceRoot);
    QStringList codes;
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.endsWith(kLprojSuffix) && name.size() > kLprojSuffix.size()) {
            codes.append(name.chopped(kLprojSuffix.size()));
        }
    }
    return codes;
}

QString LanguageManager::resolveLanguage(const std::optional<QString> &preferred) const
{
    QStringList available = localizations();
    available.removeAll(kBase);
    if (preferred && available.contains(*preferred)) {
        return *preferred;
    }
    // The best match for the system's preferences: an exact tag first, then the bare language
    // ("de-AT" takes "de"), trying the user's languages in their order.
    for (const QString &wanted : m_systemLanguages) {
        for (const QString &code : available) {
            if (normalized(code) == normalized(wanted)) {
                return code;
            }
        }
        for (const QString &code : available) {
            if (normalized(code) == languagePart(wanted)) {
                return code;
            }
        }
    }
    // Nothing matches: the development language when carried, else the first one carried.
    if (available.contains(QStringLiteral("en")) || available.isEmpty()) {
        return QStringLiteral("en");
    }
    return available.first();
}

void LanguageManager::installBundle(const QString &code)
{
    // Only codes of our own folder listing reach here, so the path cannot leave the resources.
    std::shared_ptr<const StringsTable> table;
    const QString path =
        QDir::cleanPath(m_resourceRoot + QLatin1Char('/') + code + kLprojSuffix + QStringLiteral("/Localizable.strings"));
    // The main table itself (English from the application's resources): every lookup falls back
    // to it already, so it is not read and held a second time.
    if (path != mainLocalizationTablePath() && localizations().contains(code)) {
        if (auto loaded = StringsTable::load(path)) {
            table = std::make_shared<const StringsTable>(std::move(*loaded));
        }
    }
    m_activeTable = table;
    m_installed = true;
    setActiveLocalizationTable(table);
    installQtTranslation(code);
}

void LanguageManager::installQtTranslation(const QString &code)
{
    // Qt's own texts (its standard menus, the names of modifier keys in a shortcut) in the same
    // language as ours; English needs none.
    m_qtTranslator.reset(); // a translator leaves the application as it goes
    if (!QCoreApplication::instance()) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    QString name = code;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (translator->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_qtTranslator = std::move(translator);
    }
}

void LanguageManager::apply(const std::optional<QString> &preferred)
{
    m_effectiveLanguage = resolveLanguage(preferred);
    installBundle(m_effectiveLanguage);
    emit effectiveLanguageChanged();
}

void LanguageManager::setLanguage(const std::optional<QString> &code)
{
    m_storing = true;
    m_defaults.setPreferredLanguage(code);
    m_storing = false;
    apply(code);
}

void LanguageManager::refresh() { apply(m_defaults.preferredLanguage()); }

QList<LanguageManager::Language> LanguageManager::availableLanguages() const
{
    QList<Language> languages;
    for (const QString &code : localizations()) {
        if (code == kBase) {
            continue;
        }
        const QLocale locale(code);
        QString name;
        if (locale.language() != QLocale::C
            && normalized(QLocale::languageToCode(locale.language())) == languagePart(code)) {
            name = nativeLanguageName(locale.language());
            if (code.contains(QLatin1Char('-')) || code.contains(QLatin1Char('_'))) {
                const QString territory = locale.nativeTerritoryName();
                if (!name.isEmpty() && !territory.isEmpty()) {
                    name += QStringLiteral(" (") + territory + QLatin1Char(')');
                }
            }
        }
        if (name.isEmpty()) {
            name = code;
        }
        const int first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
        name = name.left(first).toUpper() + name.mid(first);
        languages.append({code, name});
    }
    QCollator collator;
    std::stable_sort(languages.begin(), languages.end(), [&collator](const Language &a, const Language &b) {
        return collator.compare(a.autonym, b.autonym) < 0;
    });
    return languages;
}

} // namespace brevilox
