#pragma once

#include "base/Completion.h"
#include "core/backend/TextProcessing.h"

#include <deque>
#include <exception>
#include <functional>
#include <variant>

namespace brevilox::test {

// Text processing that records every call and answers when the test says so. A cancelled request
// fails as the real client's does (a network error), at once.
class FakeTextProcessing final : public TextProcessing {
public:
    using Outcome = std::variant<QString, std::exception_ptr>;

    struct Call {
        QString command;
        std::optional<QString> parameter;
        QString text;
        QList<TextModifier> modifiers;
        bool isRetry = false;
        std::optional<QString> previousResult;
        CancellationToken cancel;
        Completion<Outcome> outcome;
    };

    QCoro::Task<QString> processText(QString command, std::optional<QString> parameter, QString text,
                                     QList<TextModifier> modifiers, bool isRetry,
                                     std::optional<QString> previousResult, CancellationToken cancel) override;

    // Answers the newest call with a text or an error.
    // Out of line: inlined into a caller that builds the outcome in place, g++ 12 at -O3 takes the
    // variant's other alternative for uninitialised.
    void answer(Outcome outcome);
    static Outcome failure(std::exception_ptr error) { return Outcome(std::in_place_index<1>, std::move(error)); }

    std::deque<Call> calls;
    std::function<void()> onCall; // runs as a call arrives, before it is recorded
};

} // namespace brevilox::test
