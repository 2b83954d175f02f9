/*
 * Builds the app configuration. It starts from the compiled version strings, then overlays each
 * JSON file from configFiles() in turn, so a key in a later file replaces the value from an
 * earlier one. backendURL() hands out an address only when it passes the scheme and host check in
 * isSecureServiceURL().
 */
#include "base/AppConfig.h"

#include "base/SettingsStore.h"
#include "base/LogCategories.h"

#include "base/BuildInfo.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>


namespace brevilox {

AppConfig AppConfig::defaults()
{
    AppConfig config;
    config.shortVersion = QString::fromUtf8(build::kShortVersion);
    const QString buildNumber = QString::fromUtf8(build::kBuildNumber);
    // An empty compiled build number leaves buildNumber absent, so the fallback where it is used
    // applies.
    if (!buildNumber.isEmpty()) {
        config.buildNumber = buildNumber;
    }
    return config;
}

QStringList AppConfig::configFiles()
{
    // The order is the precedence: the system file, then the user's config folder, then the file
    // named by the environment, each overriding the one before.
    QStringList files{QStringLiteral("/etc/brevilox/config.json"),
                      SettingsStore::configDirectory() + QStringLiteral("/config.json")};
    const QString fromEnvironment = qEnvironmentVariable("BREVILOX_CONFIG");
    if (!fromEnvironment.isEmpty()) {
        files.append(fromEnvironment);
    }
    return files;
}

AppConfig AppConfig::load()
{
    AppConfig config = defaults();
    for (const QString &path : configFiles()) {
        QFile file(path);
        // A missing file is skipped silently. Only a file that exists but cannot be opened or
        // parsed is reported.
        if (!file.exists()) {
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
        if (!document.isObject()) {
            qCWarning(lcCore).noquote() << QStringLiteral("⚠️ AppConfig: ignoring %1 (not a readable JSON object)").arg(path);
            continue;
        }
        config.overlay(document.object());
    }
    return config;
}

void AppConfig::overlay(const QJsonObject &object)
{
    const auto take = [&object](const char *key, QString &field) {
        const QJsonValue value = object.value(QLatin1String(key));
        // A number, null or other non-string value leaves the field as it was, so the earlier
        // file's value stands. A whitespace-only string trims to empty, which turns its feature
        // off.
        if (value.isString()) {
            field = value.toString().trimmed();
        }
    };
    take("backendBaseURL", backendBaseURL);
    take("googleClientID", googleClientID);
    take("googleClientSecret", googleClientSecret);
    take("googleAuthorizeURL", googleAuthorizeURL);
    take("googleTokenURL", googleTokenURL);
    take("appleAuthorizeBaseURL", appleAuthorizeBaseURL);
    take("identityBaseURL", identityBaseURL);
    take("identityTokenURL", identityTokenURL);
    take("identityApiKey", identityApiKey);
    take("updateFeedURL", updateFeedURL);
    take("updatePublicKey", updatePublicKey);
    take("analyticsProjectKey", analyticsProjectKey);
    take("analyticsHost", analyticsHost);
    take("remoteConfigURL", remoteConfigURL);
}

bool AppConfig::isSecureServiceURL(const QUrl &url)
{
    // An address that carries user info is refused whatever its scheme, as is one without a host.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    if (scheme != QLatin1String("http")) {
        return false;
    }
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> AppConfig::backendURL(const QString &path) const
{
    if (backendBaseURL.isEmpty()) {
        return std::nullopt;
    }
    // The path is appended as text, as every endpoint's address is "<base><path>".
    const QUrl url(backendBaseURL + path, QUrl::StrictMode);
    if (!isSecureServiceURL(url)) {
        return std::nullopt;
    }
    return url;
}

} // namespace brevilox
