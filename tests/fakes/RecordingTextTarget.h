#pragma once

#include "capture/TextTarget.h"

#include <QStringList>

#include <stdexcept>

namespace brevilox::test {

// A source application that captures nothing and takes every write, recording it; for the views,
// which are given their captured text directly.
class RecordingTextTarget final : public TextTarget {
public:
    QCoro::Task<CapturedText> capture() override
    {
        throw std::runtime_error("a recording target captures nothing");
        co_return CapturedText{};
    }
    QCoro::Task<> apply(QString text, CapturedText) override
    {
        writes << text;
        co_return;
    }

    QStringList writes;
};

} // namespace brevilox::test
