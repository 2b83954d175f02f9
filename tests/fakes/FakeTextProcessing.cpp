/*
 * Each call is recorded with its own Completion and suspends until answer() completes the newest
 * one or its token is cancelled; then the text is returned or the error rethrown to the caller.
 */
#include "fakes/FakeTextProcessing.h"

#include "core/backend/ProcessingError.h"

#include <stdexcept>

namespace brevilox::test {

QCoro::Task<QString> FakeTextProcessing::processText(QString command, std::optional<QString> parameter, QString text,
                                                     QList<TextModifier> modifiers, bool isRetry,
                                                     std::optional<QString> previousResult, CancellationToken cancel)
{
    if (onCall) {
        onCall();
    }
    calls.push_back(Call{command, parameter, text, modifiers, isRetry, previousResult, cancel, {}});
    const Completion<Outcome> outcome = calls.back().outcome;
    // Cancelling completes the call with a network error wrapping a "cancelled" runtime_error, so
    // the caller sees it thrown.
    cancel.onCancel([outcome] {
        outcome.complete(failure(std::make_exception_ptr(
            ProcessingError::networkError(std::make_exception_ptr(std::runtime_error("cancelled"))))));
    });
    const Outcome result = co_await outcome;
    if (const auto *error = std::get_if<std::exception_ptr>(&result)) {
        std::rethrow_exception(*error);
    }
    QString answer = std::get<QString>(result);
    co_return answer;
}

void FakeTextProcessing::answer(Outcome outcome)
{
    // Only the newest call can be answered, and at least one call must have been recorded.
    calls.back().outcome.complete(std::move(outcome));
}

} // namespace brevilox::test
