#include "platform/tty/timer.h"

#include <gtest/gtest.h>

namespace tarnlow::tty {
namespace {

using platform::TimerId;
using platform::WindowId;

constexpr std::int64_t ms = 1'000'000;
const WindowId owner{1};

TEST(Timers, TickOnTheGridFromCreation) {
    Timers timers;
    const TimerId timer = timers.create(owner, 500, 1000 * ms);
    EXPECT_EQ(timers.next_due(), 1500 * ms);
    EXPECT_TRUE(timers.take_due(1499 * ms).empty());
    EXPECT_EQ(timers.take_due(1520 * ms), std::vector<TimerId>{timer});
    // Late by 20 ms, the next tick still falls on the grid, not 500 ms after the late one.
    EXPECT_EQ(timers.next_due(), 2000 * ms);
}

TEST(Timers, MissedTicksAreDroppedNotBunched) {
    Timers timers;
    const TimerId timer = timers.create(owner, 100, 0);
    EXPECT_EQ(timers.take_due(1050 * ms), std::vector<TimerId>{timer});
    ASSERT_TRUE(timers.begin_tick(timer));
    timers.end_tick(timer);
    EXPECT_TRUE(timers.take_due(1050 * ms).empty());
    EXPECT_EQ(timers.next_due(), 1100 * ms);
}

TEST(Timers, DueAtOnceInTheOrderTheyFallDueThenCreation) {
    Timers timers;
    const TimerId slow = timers.create(owner, 500, 0);
    const TimerId fast = timers.create(owner, 100, 0);
    const TimerId same = timers.create(owner, 500, 0);
    EXPECT_EQ(timers.take_due(500 * ms), (std::vector<TimerId>{fast, slow, same}));
}

TEST(Timers, ARunningTimerLosesTheTicksThatFallDue) {
    Timers timers;
    const TimerId timer = timers.create(owner, 100, 0);
    ASSERT_EQ(timers.take_due(100 * ms).size(), 1u);
    ASSERT_TRUE(timers.begin_tick(timer));
    // A yield inside the handler: the timer's next tick is due but not delivered.
    EXPECT_TRUE(timers.take_due(250 * ms).empty());
    timers.end_tick(timer);
    EXPECT_EQ(timers.next_due(), 300 * ms);
    EXPECT_EQ(timers.take_due(300 * ms), std::vector<TimerId>{timer});
}

TEST(Timers, ATakenTickIsNotTakenTwice) {
    Timers timers;
    const TimerId timer = timers.create(owner, 100, 0);
    ASSERT_EQ(timers.take_due(100 * ms).size(), 1u);
    EXPECT_TRUE(timers.take_due(200 * ms).empty());  // still waiting its turn
    EXPECT_TRUE(timers.begin_tick(timer));
}

TEST(Timers, AsleepCostsNothingAndWakesOnTheGrid) {
    Timers timers;
    const TimerId timer = timers.create(owner, 100, 0);
    timers.set_asleep(timer, true, 10 * ms);
    EXPECT_FALSE(timers.next_due().has_value());
    EXPECT_TRUE(timers.take_due(1000 * ms).empty());
    timers.set_asleep(timer, false, 1234 * ms);
    EXPECT_EQ(timers.next_due(), 1300 * ms);
    // Woken exactly on a grid point, that point has passed: the next one is taken.
    timers.set_asleep(timer, true, 1250 * ms);
    timers.set_asleep(timer, false, 1400 * ms);
    EXPECT_EQ(timers.next_due(), 1500 * ms);
}

TEST(Timers, ATickTakenThenPutToSleepOrDestroyedIsNotDelivered) {
    Timers timers;
    const TimerId asleep = timers.create(owner, 100, 0);
    const TimerId gone = timers.create(WindowId{2}, 100, 0);
    ASSERT_EQ(timers.take_due(100 * ms).size(), 2u);
    timers.set_asleep(asleep, true, 100 * ms);
    timers.destroy_owned_by(WindowId{2});
    EXPECT_FALSE(timers.begin_tick(asleep));
    EXPECT_FALSE(timers.begin_tick(gone));
}

TEST(Timers, TinyIntervalsRunAtTenMilliseconds) {
    Timers timers;
    timers.create(owner, 0, 0);
    EXPECT_EQ(timers.next_due(), 10 * ms);
}

}  // namespace
}  // namespace tarnlow::tty
