#pragma once

#include "base/AppConfig.h"
#include "core/backend/DeviceManager.h"

#include <QNetworkRequest>
#include <QString>

namespace brevilox {

// The one shape of every request to the backend: POST to "<base><path>" with a JSON body,
// a bearer token, the device headers, a 30 s time-out (enforced by BackendTransport) and no
// redirect following, so a bearer token never travels to another address.
class BackendRequest {
public:
    static constexpr int kTimeoutSeconds = 30;

    // Throws NetworkError::invalidURL when the backend address is not configured, not https (and
    // not loopback), or does not parse: no request is made then.
    static QNetworkRequest make(const AppConfig &config, DeviceManager &device, const QString &path,
                                const QString &bearerToken);

    // X-Device-ID, X-App-Version, X-OS-Version, X-Device-Model and, when the build has a number,
    // X-Build-Number.
    static void addDeviceHeaders(QNetworkRequest &request, DeviceManager &device);
};

} // namespace brevilox
