#include "support/CoroutineTestHelpers.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

using namespace brevilox;
using namespace std::chrono_literals;
using test::ManualScheduler;
using test::TaskProbe;

namespace {

// Answers after a second of the clock, or throws then when told to.
QCoro::Task<int> answerLater(Scheduler &clock, bool fail)
{
    co_await clock.sleep(1s);
    if (fail) {
        throw std::runtime_error("failed");
    }
    co_return 42;
}

// What reading the probe complained of, or nothing when it read. Anything but the helper's own
// complaint escapes and fails the test.
template<typename Read>
std::optional<std::string> complaintOf(const Read &read)
{
    try {
        read();
    } catch (const std::logic_error &complaint) {
        return complaint.what();
    }
    return std::nullopt;
}

} // namespace

// The network tests read a failure through errorAs() and an answer through value(): asked of a task
// that did not do that (yet), the probe must fail the test with words that say which, never read an
// error or a value that is not there.
TEST(TaskProbe, ReadingWhatATaskDidNotDoFailsTheTestWithAComplaint)
{
    ManualScheduler clock;
    TaskProbe<int> answering(answerLater(clock, false));
    TaskProbe<int> throwing(answerLater(clock, true));

    const auto unfinishedError = complaintOf([&] { (void)answering.errorAs<std::runtime_error>(); });
    const auto unfinishedValue = complaintOf([&] { (void)answering.value(); });
    clock.advance(1s);
    ASSERT_TRUE(answering.done() && throwing.done());
    const auto answeredError = complaintOf([&] { (void)answering.errorAs<std::runtime_error>(); });
    const auto otherError = complaintOf([&] { (void)throwing.errorAs<std::bad_alloc>(); });
    const auto threwValue = complaintOf([&] { (void)throwing.value(); });

    for (const auto &complaint : {unfinishedError, unfinishedValue, answeredError, otherError, threwValue}) {
        ASSERT_TRUE(complaint.has_value());
        EXPECT_FALSE(complaint->empty());
    }
    // Each says which of the cases it met.
    EXPECT_NE(unfinishedError, answeredError);
    EXPECT_NE(unfinishedError, otherError);
    EXPECT_NE(answeredError, otherError);
    EXPECT_NE(unfinishedValue, threwValue);

    // What the task did do reads as ever.
    EXPECT_EQ(complaintOf([&] { EXPECT_EQ(answering.value(), 42); }), std::nullopt);
    EXPECT_EQ(complaintOf([&] { EXPECT_STREQ(throwing.errorAs<std::runtime_error>().what(), "failed"); }),
              std::nullopt);
}
