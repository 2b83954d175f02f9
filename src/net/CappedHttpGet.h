#pragma once

#include "base/Scheduler.h"
#include "net/HttpTransport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <optional>

namespace brevilox {

// One GET of a small document through `transport`: no redirect is followed (a 3xx is a failure),
// the answer is dropped as soon as it grows past `maxBytes` (or declares more), and the request is
// aborted when `timeout` passes on the transport's scheduler. The body of a 200 answer, or nothing.
QCoro::Task<std::optional<QByteArray>> cappedHttpGet(HttpTransport &transport, QUrl url, qint64 maxBytes,
                                                     Scheduler::Duration timeout);

} // namespace brevilox
