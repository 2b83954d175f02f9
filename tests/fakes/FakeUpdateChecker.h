#pragma once

#include "fakes/PendingOutcome.h"
#include "platform/UpdateChecker.h"

#include <memory>

namespace brevilox::test {

// An update checker whose checks a test answers one at a time (`settle`).
class FakeUpdateChecker final : public UpdateChecker {
public:
    bool isConfigured() const override { return true; }
    QCoro::Task<Outcome> check() override
    {
        ++checks;
        auto pending = std::make_shared<PendingOutcome<Outcome>>();
        current = pending;
        co_return co_await *pending;
    }
    void settle(Outcome::Kind kind, const QString &version = {})
    {
        if (auto pending = std::exchange(current, nullptr)) {
            pending->succeed(Outcome{kind, version, {}});
        }
    }

    std::shared_ptr<PendingOutcome<Outcome>> current;
    int checks = 0;
};

} // namespace brevilox::test
