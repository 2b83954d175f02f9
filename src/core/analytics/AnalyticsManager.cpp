/*
 * Wraps an analytics client behind fixed event names. setup() configures the client once from the
 * app config and the injected environment lookup, and each track method turns its arguments into
 * one capture call with string properties. Login failures become a domain, numeric code and type
 * name, taken from an AppError or else from the exception's demangled dynamic type, with the long
 * ones cut to whole graphemes.
 */
#include "core/analytics/AnalyticsManager.h"

#include "base/AppError.h"

#include <QTextBoundaryFinder>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace brevilox {
namespace {

// Most graphemes kept in the error_domain and error_type properties; method and stage are sent
// uncut.
constexpr int kPropertyLimit = 100;

QString dynamicTypeName(const std::exception &error)
{
    // __cxa_demangle returns a malloc'd buffer, which the unique_ptr frees; on a nonzero status or
    // a null result the mangled name is sent as it is.
    const char *mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

} // namespace

AnalyticsManager::AnalyticsManager(AnalyticsClient &client, AppConfig config, Environment environment)
    : m_client(client), m_config(std::move(config)), m_environment(std::move(environment))
{
    if (!m_environment) {
        // qEnvironmentVariable gives a null string for an unset variable, which is what setup()
        // tests with isNull(), so an empty value still counts as set.
        m_environment = [](const char *name) { return qEnvironmentVariable(name); };
    }
}

void AnalyticsManager::setup()
{
    // A test host sets BREVILOX_NO_STARTUP (any value, empty too): under it nothing is configured.
    if (!m_environment("BREVILOX_NO_STARTUP").isNull()) {
        return;
    }
    // Without a project key the client is never set up.
    if (m_config.analyticsProjectKey.isEmpty()) {
        return;
    }
    AnalyticsClient::Configuration configuration;
    configuration.projectKey = m_config.analyticsProjectKey;
    configuration.host = m_config.analyticsHost;
    configuration.captureApplicationLifecycleEvents = true;
    configuration.captureScreenViews = false;
    m_client.setup(configuration);
}

void AnalyticsManager::capture(const QString &event, const QString &key, const QString &value)
{
    m_client.capture(event, {{key, value}});
}

void AnalyticsManager::trackLoginStarted(const QString &method)
{
    capture(QStringLiteral("login_started"), QStringLiteral("method"), method);
}

void AnalyticsManager::trackLoginSuccessful(const QString &method)
{
    capture(QStringLiteral("login_successful"), QStringLiteral("method"), method);
}

void AnalyticsManager::trackLoginFailed(const QString &method, const QString &stage, const std::exception &error)
{
    QString domain;
    QString typeName;
    int code = 0;
    if (const auto *appError = dynamic_cast<const AppError *>(&error)) {
        domain = appError->domain();
        typeName = appError->typeName();
        code = appError->code();
    } else {
        // Not an AppError: domain and type both carry the dynamic type name, and error_code stays
        // 0.
        domain = typeName = dynamicTypeName(error);
    }
    m_client.capture(QStringLiteral("login_failed"),
                     {{QStringLiteral("method"), method},
                      {QStringLiteral("stage"), stage},
                      {QStringLiteral("error_domain"), truncatedToGraphemes(domain, kPropertyLimit)},
                      {QStringLiteral("error_code"), QString::number(code)},
                      {QStringLiteral("error_type"), truncatedToGraphemes(typeName, kPropertyLimit)}});
}

void AnalyticsManager::trackLoginCancelled(const QString &method, const QString &stage)
{
    m_client.capture(QStringLiteral("login_cancelled"),
                     {{QStringLiteral("method"), method}, {QStringLiteral("stage"), stage}});
}

void AnalyticsManager::trackSetupStep(const QString &step)
{
    capture(QStringLiteral("mac_setup_step"), QStringLiteral("step"), step);
}

void AnalyticsManager::identify(const QString &userId) { m_client.identify(userId); }

void AnalyticsManager::reset() { m_client.reset(); }

QString AnalyticsManager::truncatedToGraphemes(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Each boundary ends one grapheme: with limit 3 and "héllo" the third boundary sits at
    // position 3, giving "hél". A limit of 0 or less never matches, and text with fewer graphemes
    // than the limit comes back whole.
    while (finder.toNextBoundary() != -1) {
        if (++count == limit) {
            return text.left(finder.position());
        }
    }
    return text;
}

} // namespace brevilox
