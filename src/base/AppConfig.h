#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace brevilox {

// The app's configuration: compiled defaults overlaid by JSON files, later files winning:
// /etc/brevilox/config.json, $XDG_CONFIG_HOME/brevilox/config.json (in $BREVILOX_SETTINGS_DIR
// instead when that is set), then the file named by $BREVILOX_CONFIG. An empty value means "not configured": the feature that needs it stays off.
struct AppConfig {
    // The version pair sent to the backend; absent values fall back where they are used.
    std::optional<QString> shortVersion;
    std::optional<QString> buildNumber;

    QString backendBaseURL;
    QString googleClientID;
    QString googleClientSecret; // only where the provider wants one for desktop clients; never logged
    QString googleAuthorizeURL;
    QString googleTokenURL;
    QString appleAuthorizeBaseURL;
    // The hosted identity platform: the base of its account endpoints ("<base>/v1/accounts:…"),
    // its secure-token endpoint, and its public API key (sent as the "key" query item).
    QString identityBaseURL;
    QString identityTokenURL;
    QString identityApiKey;
    QString updateFeedURL;
    QString updatePublicKey;
    QString analyticsProjectKey;
    QString analyticsHost;
    QString remoteConfigURL;

    // The compiled defaults alone.
    static AppConfig defaults();
    // The defaults overlaid by the configuration files that exist. A file that cannot be read or
    // parsed is reported on standard output and skipped.
    static AppConfig load();
    static QStringList configFiles();

    // Takes every known key that `object` holds as a string; other keys are ignored.
    void overlay(const QJsonObject &object);

    // The backend address for `path` ("/processText"), or absent when the base address is not
    // configured or not safe to send a bearer token to (see isSecureServiceURL).
    std::optional<QUrl> backendURL(const QString &path) const;

    // https, or http only to this machine (127.0.0.0/8, ::1, "localhost").
    static bool isSecureServiceURL(const QUrl &url);
};

} // namespace brevilox
