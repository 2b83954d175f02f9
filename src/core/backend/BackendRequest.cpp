/*
 * Builds every backend request from the configured address and a path. It sets the bearer token
 * and the device headers, and turns redirects off. Each header value taken from the device is
 * cleaned of control characters first.
 */
#include "core/backend/BackendRequest.h"

#include "core/backend/NetworkError.h"

namespace brevilox {
namespace {

// Header values come partly from the machine (firmware strings): a line break there would split
// the request, so control characters become spaces.
QByteArray headerValue(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean) {
        // Other_Control covers CR, LF and tab, e.g. "Model\r\nX" becomes "Model  X". Other
        // characters are left as they are.
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return clean.toUtf8();
}

} // namespace

QNetworkRequest BackendRequest::make(const AppConfig &config, DeviceManager &device, const QString &path,
                                     const QString &bearerToken)
{
    // A path that does not give a usable address throws before any request object exists.
    const std::optional<QUrl> url = config.backendURL(path);
    if (!url) {
        throw NetworkError::invalidURL();
    }
    QNetworkRequest request(*url);
    // Manual policy hands a redirect back as a reply instead of following it, so the Authorization
    // header is not resent elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setRawHeader("Content-Type", "application/json");
    // An empty token still produces the header, as "Bearer " with nothing after it.
    request.setRawHeader("Authorization", QByteArray("Bearer ") + bearerToken.toUtf8());
    addDeviceHeaders(request, device);
    return request;
}

void BackendRequest::addDeviceHeaders(QNetworkRequest &request, DeviceManager &device)
{
    // deviceId() is not const: on the first call it creates the id and writes it to the store.
    const QString deviceId = device.deviceId();
    const QString model = device.deviceModel();
    const QString os = device.osVersion();
    const QString version = device.appVersion();
    request.setRawHeader("X-Device-ID", headerValue(deviceId));
    request.setRawHeader("X-App-Version", headerValue(version));
    request.setRawHeader("X-OS-Version", headerValue(os));
    request.setRawHeader("X-Device-Model", headerValue(model));
    // With no build number the header is left out entirely rather than sent empty.
    if (const auto build = device.buildNumber()) {
        request.setRawHeader("X-Build-Number", headerValue(*build));
    }
}

} // namespace brevilox
