#pragma once

#include "base/Scheduler.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <optional>

namespace brevilox {

// One GET of a small document: no redirect is followed (a 3xx is a failure), the answer is
// dropped as soon as it grows past `maxBytes`, and the request is aborted when `timeout` passes on
// the scheduler. The body of a 200 answer, or nothing.
QCoro::Task<std::optional<QByteArray>> cappedHttpGet(QNetworkAccessManager &network, Scheduler &scheduler,
                                                     QUrl url, qint64 maxBytes, Scheduler::Duration timeout);

} // namespace brevilox
