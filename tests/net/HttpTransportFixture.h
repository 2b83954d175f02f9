#pragma once

#include "net/HttpTransport.h"
#include "support/CoroutineTestHelpers.h"
#include "support/ManualScheduler.h"

#include <QNetworkRequest>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace brevilox::test {

// A transport on a virtual clock, and GET requests through it that a test waits out on the real
// event loop (the servers they reach are real sockets).
class HttpTransportFixture : public ::testing::Test {
protected:
    TaskProbe<HttpResponse> get(const QString &url, qint64 cap = 1024)
    {
        using namespace std::chrono_literals;
        return TaskProbe<HttpResponse>(transport.get(QNetworkRequest(QUrl(url)), {cap, 30s}));
    }
    static bool finish(const TaskProbe<HttpResponse> &probe)
    {
        return QTest::qWaitFor([&] { return probe.done(); }, 5000);
    }

    ManualScheduler clock;
    HttpTransport transport{clock};
};

} // namespace brevilox::test
