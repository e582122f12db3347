// The timer grid on a virtual clock: when ticks are delivered, whatever the handlers do.
#include "platform/timer_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarnlow::platform {
namespace {

using Time = TimerGrid::Time;
using std::chrono::milliseconds;

long long ms_of(Time time) {
    return std::chrono::duration_cast<milliseconds>(time).count();
}

// A platform's loop on a virtual clock: it wakes exactly when the grid says the next tick is
// due, and records what the grid asked it to arm.
struct Loop {
    Time now{};
    std::vector<std::optional<long long>> armed;
    TimerGrid grid{[this] { return now; },
                   [this](std::optional<Time> due) {
                       armed.push_back(due ? std::optional(ms_of(*due)) : std::nullopt);
                   }};

    void run_until(long long until_ms, const TimerGrid::Deliver& deliver) {
        const Time until = milliseconds(until_ms);
        for (auto due = grid.next_due(); due && *due <= until; due = grid.next_due()) {
            now = std::max(now, *due);
            grid.run_due(deliver);
        }
        now = std::max(now, until);
    }
    void at(long long ms) { now = milliseconds(ms); }
};

const WindowId owner{1};

TEST(TimerGrid, OneTimerTicksOnItsGridWhateverItsHandlerAndSleepDo) {
    struct Sleep {
        long long at;
        bool asleep;
    };
    struct Case {
        const char* what;
        long long created;
        int interval;
        long long handler_ms;  // how long the handler keeps the thread
        std::vector<Sleep> sleeps;
        long long until;
        std::vector<long long> ticks;
    };
    const Case cases[] = {
        {"from creation", 0, 500, 0, {}, 1600, {500, 1000, 1500}},
        {"created late", 250, 100, 0, {}, 600, {350, 450, 550}},
        {"a long handler skips the points it covers", 0, 100, 250, {}, 800, {100, 400, 700}},
        {"a handler ending on a point skips it", 0, 100, 100, {}, 600, {100, 300, 500}},
        {"woken between points", 0, 100, 0, {{120, true}, {350, false}}, 500, {100, 400, 500}},
        {"woken on a point: that one has passed",
         0,
         100,
         0,
         {{120, true}, {400, false}},
         500,
         {100, 500}},
        {"a short nap keeps the next point",
         0,
         100,
         0,
         {{120, true}, {150, false}},
         300,
         {100, 200, 300}},
        {"asleep from creation", 0, 100, 0, {{0, true}}, 1000, {}},
        {"asleep twice", 0, 100, 0, {{0, true}, {0, false}}, 200, {100, 200}},
        {"no interval runs at the shortest", 0, 0, 0, {}, 30, {10, 20, 30}},
        {"too short runs at the shortest", 5, 3, 0, {}, 40, {15, 25, 35}},
    };
    for (const Case& c : cases) {
        Loop loop;
        loop.at(c.created);
        const TimerId timer = loop.grid.create(owner, c.interval);
        std::vector<long long> ticks;
        const auto handler = [&](TimerId id, WindowId window) {
            EXPECT_EQ(id, timer);
            EXPECT_EQ(window, owner);
            ticks.push_back(ms_of(loop.now));
            loop.now += milliseconds(c.handler_ms);
        };
        for (const Sleep& sleep : c.sleeps) {
            loop.run_until(sleep.at, handler);
            loop.grid.set_asleep(timer, sleep.asleep);
        }
        loop.run_until(c.until, handler);
        EXPECT_EQ(ticks, c.ticks) << c.what;
    }
}

// Two or three timers, with a log of "NAME@MS".
struct Timers : Loop {
    std::vector<std::string> log;
    std::map<TimerId, std::string> names;
    std::map<TimerId, std::function<void()>> actions;

    TimerId add(const std::string& name, int interval) {
        const TimerId id = grid.create(owner, interval);
        names[id] = name;
        return id;
    }
    TimerGrid::Deliver deliver() {
        return [this](TimerId id, WindowId) {
            log.push_back(names[id] + "@" + std::to_string(ms_of(now)));
            if (const auto action = actions.find(id); action != actions.end()) {
                action->second();
            }
        };
    }
    void run_until(long long until_ms) { Loop::run_until(until_ms, deliver()); }
    void wake_at(long long ms) {
        at(ms);
        grid.run_due(deliver());
    }
};

using Log = std::vector<std::string>;

TEST(TimerGrid, TicksDueTogetherRunEarliestFirstThenInCreationOrder) {
    Timers timers;
    timers.add("A", 200);
    timers.add("B", 100);
    timers.add("C", 200);
    timers.run_until(400);
    EXPECT_EQ(timers.log,
              (Log{"B@100", "A@200", "B@200", "C@200", "B@300", "A@400", "B@400", "C@400"}));

    // A wake-up that comes late delivers each timer once, the one due first first, and every
    // grid goes on from the next point, not from the late wake-up.
    Timers late;
    late.add("A", 300);
    late.add("B", 100);
    late.wake_at(350);
    EXPECT_EQ(late.log, (Log{"B@350", "A@350"}));
    EXPECT_EQ(late.grid.next_due(), milliseconds(400));
    late.run_until(600);
    EXPECT_EQ(late.log, (Log{"B@350", "A@350", "B@400", "B@500", "A@600", "B@600"}));
}

TEST(TimerGrid, AWakeUpThatComesEarlyDeliversNothingAndIsArmedAgainOrDisarmed) {
    Timers timers;
    const TimerId a = timers.add("A", 100);
    timers.wake_at(99);
    EXPECT_TRUE(timers.log.empty());
    EXPECT_EQ(timers.armed, (std::vector<std::optional<long long>>{100, 100}));

    // One that comes when every timer sleeps disarms: a native timer that repeats stops.
    timers.grid.set_asleep(a, true);
    timers.wake_at(150);
    EXPECT_EQ(timers.armed,
              (std::vector<std::optional<long long>>{100, 100, std::nullopt, std::nullopt}));
}

TEST(TimerGrid, AYieldInAHandlerRunsTheOthersButNeverReentersIt) {
    Timers timers;
    const TimerId a = timers.add("A", 100);
    timers.add("B", 100);
    int depth = 0;
    timers.actions[a] = [&] {
        ++depth;
        if (depth == 1 && timers.log.size() == 1) {
            // A modal wait in the handler: the clock runs on to 450 while it waits.
            timers.run_until(450);
        }
        timers.grid.run_due(timers.deliver());  // a yield: nothing more is due
        --depth;
    };
    timers.run_until(500);
    EXPECT_EQ(timers.log, (Log{"A@100", "B@100", "B@200", "B@300", "B@400", "A@500", "B@500"}));
}

TEST(TimerGrid, AHandlerMayDestroyOrPutToSleepWhatIsDueNext) {
    Timers timers;
    const TimerId a = timers.add("A", 100);
    const TimerId b = timers.add("B", 100);
    const TimerId c = timers.add("C", 100);
    timers.actions[a] = [&] {
        timers.grid.destroy(a);  // itself, while its handler runs
        timers.grid.destroy(b);
        timers.grid.set_asleep(c, true);
    };
    timers.run_until(300);
    EXPECT_EQ(timers.log, (Log{"A@100"}));
    EXPECT_FALSE(timers.grid.next_due().has_value());
}

TEST(TimerGrid, ATimerCreatedInAHandlerStartsFromThen) {
    Timers timers;
    const TimerId a = timers.add("A", 100);
    timers.actions[a] = [&] {
        if (timers.names.size() == 1) {
            timers.add("B", 50);
        }
    };
    timers.run_until(200);
    EXPECT_EQ(timers.log, (Log{"A@100", "B@150", "A@200", "B@200"}));
}

TEST(TimerGrid, EachTimerGetsANewIdNeverOneGivenBefore) {
    // A handle kept by the program after its timer went must never name a later timer.
    Timers timers;
    const TimerId a = timers.add("A", 100);
    timers.grid.destroy(a);
    const TimerId b = timers.add("B", 100);
    timers.grid.clear();
    const TimerId c = timers.add("C", 100);
    EXPECT_NE(a, TimerId::none);
    EXPECT_NE(b, a);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

TEST(TimerGrid, OneWakeUpForAllTimersAndNoneWhenAllSleep) {
    Timers timers;
    const TimerId slow = timers.add("slow", 500);
    const TimerId fast = timers.add("fast", 100);
    timers.grid.set_asleep(fast, true);
    timers.run_until(1000);
    EXPECT_EQ(timers.log, (Log{"slow@500", "slow@1000"}));
    // Armed only for the awake timer's points, once each.
    EXPECT_EQ(timers.armed, (std::vector<std::optional<long long>>{500, 100, 500, 1000, 1500}));
    timers.armed.clear();
    timers.grid.set_asleep(slow, true);
    EXPECT_EQ(timers.armed, (std::vector<std::optional<long long>>{std::nullopt}));
    timers.grid.set_asleep(fast, false);
    timers.grid.destroy_owned_by(owner);
    EXPECT_EQ(timers.armed,
              (std::vector<std::optional<long long>>{std::nullopt, 1100, std::nullopt}));
}

TEST(TimerGrid, TheOthersStayArmedWhileAHandlerRuns) {
    Timers timers;
    const TimerId a = timers.add("A", 100);
    timers.add("B", 30);
    std::optional<long long> armed_in_handler;
    timers.actions[a] = [&] { armed_in_handler = timers.armed.back(); };
    timers.run_until(100);
    // A's own next point would be 200; while it runs, the wake-up is for B's next.
    EXPECT_EQ(armed_in_handler, 120);
}

TEST(TimerGrid, AHandlerThatRunsPastItsNextPointIsNotWokenForItAgainAndAgain) {
    Timers timers;
    const TimerId a = timers.add("A", 100);
    std::vector<std::optional<long long>> armed_in_handler;
    timers.actions[a] = [&] {
        armed_in_handler.push_back(timers.armed.back());  // its own next point, 200
        timers.wake_at(250);  // a nested wait: woken at 200 (here a little late), nothing due
        armed_in_handler.push_back(timers.armed.back());
    };
    timers.run_until(100);
    EXPECT_EQ(armed_in_handler, (std::vector<std::optional<long long>>{200, std::nullopt}));
    EXPECT_EQ(timers.armed.back(), 300);  // armed again once the handler has returned
    EXPECT_EQ(timers.log, (Log{"A@100"}));
}

TEST(TimerGrid, ClearedInAHandlerStopsEverything) {
    Timers timers;
    const TimerId a = timers.add("A", 100);
    timers.add("B", 100);
    timers.actions[a] = [&] { timers.grid.clear(); };
    timers.run_until(500);
    EXPECT_EQ(timers.log, (Log{"A@100"}));
    EXPECT_EQ(timers.armed.back(), std::nullopt);
}

// A native timer that repeats by itself, as Qt's precise QTimer does: it fires at the time it
// was armed for, then one period after each firing; one that fires a whole period late moves
// its run to that firing. The loop counts the grid's calls to arm it.
struct RepeatingLoop {
    Time now{};
    std::optional<TimerGrid::WakeUp> native;  // the next firing and the period
    int arm_calls = 0;
    std::vector<std::string> log;
    long long busy_at = -1;  // the thread is busy at this firing...
    long long busy_ms = 0;   // ...for so long
    TimerGrid grid{[this] { return now; },
                   TimerGrid::ArmRepeating([this](std::optional<TimerGrid::WakeUp> wake_up) {
                       ++arm_calls;
                       native = wake_up;
                   })};

    void run_until(long long until_ms) {
        const Time until = milliseconds(until_ms);
        while (native && native->due <= until) {
            const Time fired = native->due;
            if (ms_of(fired) == busy_at) {
                now = fired + milliseconds(busy_ms);
            } else {
                now = std::max(now, fired);
            }
            native->due =
                now - fired >= native->period ? now + native->period : fired + native->period;
            grid.run_due([this](TimerId id, WindowId) {
                log.push_back(std::to_string(static_cast<std::uint32_t>(id)) + "@" +
                              std::to_string(ms_of(now)));
            });
        }
        now = std::max(now, until);
    }
};

TEST(TimerGrid, ARepeatingNativeTimerIsArmedOnlyWhereTheRunChanges) {
    struct Case {
        const char* what;
        std::vector<std::pair<long long, int>> timers;  // created at, interval
        long long until;
        int arm_calls;
        std::vector<std::string> ticks;  // the first few
    };
    const Case cases[] = {
        {"a lone timer: armed once", {{0, 500}}, 5000, 1, {"1@500", "1@1000", "1@1500"}},
        {"two on one period and phase", {{0, 100}, {0, 100}}, 1000, 1, {"1@100", "2@100"}},
        {"a slower one on the faster one's points",
         {{0, 100}, {0, 500}},
         1000,
         1,
         {"1@100", "1@200", "1@300", "1@400", "1@500", "2@500"}},
        // The fast timer's run is cut by each of the slow one's points: armed there and
        // after it, and not between.
        {"cut by a slower timer",
         {{0, 500}, {30, 100}},
         1030,
         4 + 1,
         {"2@130", "2@230", "2@330", "2@430", "1@500", "2@530"}},
    };
    for (const Case& c : cases) {
        RepeatingLoop loop;
        for (std::size_t i = 0; i < c.timers.size(); ++i) {
            loop.now = milliseconds(c.timers[i].first);
            loop.grid.create(owner, c.timers[i].second);  // ids 1, 2, ... in this order
        }
        const int armed_at_creation = loop.arm_calls;
        loop.run_until(c.until);
        EXPECT_EQ(loop.arm_calls - armed_at_creation + 1, c.arm_calls) << c.what;
        ASSERT_GE(loop.log.size(), c.ticks.size()) << c.what;
        EXPECT_EQ(std::vector(loop.log.begin(),
                              loop.log.begin() + static_cast<std::ptrdiff_t>(c.ticks.size())),
                  c.ticks)
            << c.what;
    }
}

TEST(TimerGrid, TimersCreatedAMomentApartShareAStart) {
    struct Case {
        long long second_created_us;  // the 500 ms timer is created at 0, the 100 ms one then
        int arm_calls;
        std::vector<std::string> ticks;
    };
    const Case cases[] = {
        {300, 1, {"2@100", "2@200", "2@300", "2@400", "1@500", "2@500", "2@600"}},
        {9999, 1, {"2@100", "2@200", "2@300", "2@400", "1@500", "2@500", "2@600"}},
        // Ten milliseconds later it has a start of its own, and the slow timer's points cut
        // the fast one's run.
        {10000, 3, {"2@110", "2@210", "2@310", "2@410", "1@500", "2@510", "2@610"}},
    };
    for (const Case& c : cases) {
        RepeatingLoop loop;
        loop.grid.create(owner, 500);
        loop.now = std::chrono::microseconds(c.second_created_us);
        loop.grid.create(owner, 100);
        const int armed_at_creation = loop.arm_calls;
        loop.run_until(650);
        EXPECT_EQ(loop.arm_calls - armed_at_creation + 1, c.arm_calls) << c.second_created_us;
        EXPECT_EQ(loop.log, c.ticks) << c.second_created_us;
    }
}

TEST(TimerGrid, ARepeatingNativeTimerFiredAPeriodLateIsArmedAgainOnTheGrid) {
    RepeatingLoop loop;
    loop.grid.create(owner, 100);
    loop.busy_at = 300;
    loop.busy_ms = 150;  // the firing at 300 is handled at 450; the native run moved to 550
    loop.run_until(800);
    EXPECT_EQ(loop.log, (std::vector<std::string>{"1@100", "1@200", "1@450", "1@500", "1@600",
                                                  "1@700", "1@800"}));
    EXPECT_EQ(loop.arm_calls, 2);
}

}  // namespace
}  // namespace tarnlow::platform
