// The terminal's wake-up: the poll's timeout for the next due tick. The grid's rules themselves
// are tested once, in tests/unit/timer_grid_test.cpp.
#include "platform/tty/timer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarnlow::tty {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(PollTimeout, EndsWhenTheNextTickFallsDue) {
    struct Case {
        nanoseconds due;
        nanoseconds now;
        time_t tv_sec;
        long tv_nsec;
    };
    const Case cases[] = {
        {seconds(10), seconds(10), 0, 0},                      // due now: no wait
        {seconds(10), seconds(12), 0, 0},                      // late: no wait, never negative
        {milliseconds(1500), nanoseconds(0), 1, 500'000'000},  // whole seconds apart
        {seconds(1000) + nanoseconds(7), seconds(999), 1, 7},  // to the nanosecond
    };
    for (const Case& c : cases) {
        const auto timeout = poll_timeout(c.due, c.now);
        ASSERT_TRUE(timeout.has_value());
        EXPECT_EQ(timeout->tv_sec, c.tv_sec) << c.due.count() << " at " << c.now.count();
        EXPECT_EQ(timeout->tv_nsec, c.tv_nsec) << c.due.count() << " at " << c.now.count();
    }
}

TEST(PollTimeout, WithNoAwakeTimerTheWaitHasNoLimit) {
    EXPECT_FALSE(poll_timeout(std::nullopt, seconds(5)).has_value());
}

TEST(MonotonicNow, NeverGoesBack) {
    const auto first = monotonic_now();
    EXPECT_LE(first, monotonic_now());
}

}  // namespace
}  // namespace tarnlow::tty
