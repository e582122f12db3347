// Timers on the real clock, through Qt's event loop. Bounds are generous: these check the
// grid and the sleeping, not the machine's speed.
#include <QTest>
#include <QThread>

#include "fixture.h"

namespace tarnlow::qt::testing {
namespace {

using platform::Event;

class TimerTest : public PlatformTest {
  protected:
    TimerTest() {
        clock.start();
        window = platform.create_window(main_window_spec());
        sink.also = [this](const Event& event) {
            if (event.kind == Event::Kind::timer) {
                ticks.push_back(clock.nsecsElapsed());
                if (on_tick) {
                    on_tick(event);
                }
            }
        };
    }

    QElapsedTimer clock;  // started before any timer, so its times are never early
    platform::WindowId window{};
    std::vector<std::int64_t> ticks;
    std::function<void(const Event&)> on_tick;
};

constexpr std::int64_t ms = 1'000'000;

TEST_F(TimerTest, TicksFallOnTheGridFromCreation) {
    constexpr std::int64_t interval = 40 * ms;
    // The grid's points counted from just before the timer's creation (making the window
    // first takes a while, more under the sanitizers): a tick comes at or after its point.
    const std::int64_t created = clock.nsecsElapsed();
    platform.create_timer(window, 40);
    ASSERT_TRUE(run_until([&] { return ticks.size() >= 5; }));
    std::int64_t previous_point = 0;
    for (const auto t : ticks) {
        const std::int64_t point = (t - created) / interval;
        EXPECT_GE(point, 1) << "a tick before the first grid point";
        EXPECT_GT(point, previous_point) << "two ticks for one grid point";
        previous_point = point;
    }
}

TEST_F(TimerTest, AsleepTimerCostsNothingAndWakesOnItsGrid) {
    constexpr std::int64_t interval = 30 * ms;
    const std::int64_t created = clock.nsecsElapsed();
    const auto timer = platform.create_timer(window, 30);
    platform.set_timer_asleep(timer, true);
    EXPECT_FALSE(platform.timers().armed()) << "an asleep timer still wakes the program";
    QTest::qWait(100);
    EXPECT_TRUE(ticks.empty());

    const std::int64_t woken = clock.nsecsElapsed();
    platform.set_timer_asleep(timer, false);
    EXPECT_TRUE(platform.timers().armed());
    ASSERT_TRUE(run_until([&] { return ticks.size() >= 2; }));
    // No grid point that passed while asleep is delivered late.
    EXPECT_GT(ticks[0], woken);
    EXPECT_LT(ticks[0] - woken, interval + 1000 * ms);
    EXPECT_GT((ticks[1] - created) / interval, (ticks[0] - created) / interval);
}

TEST_F(TimerTest, TickNeverReentersItsOwnHandler) {
    const auto timer = platform.create_timer(window, 20);
    int depth = 0;
    int deepest = 0;
    std::int64_t handler_end = 0;
    on_tick = [&](const Event& event) {
        EXPECT_EQ(event.timer, timer);
        ++depth;
        deepest = std::max(deepest, depth);
        if (ticks.size() == 1) {
            // Yields for several intervals, as a handler that waits for the window does.
            QElapsedTimer spent;
            spent.start();
            while (spent.elapsed() < 90) {
                platform.yield();
            }
            handler_end = clock.nsecsElapsed();
        }
        --depth;
    };
    ASSERT_TRUE(run_until([&] { return ticks.size() >= 3; }));
    EXPECT_EQ(deepest, 1);
    EXPECT_GT(ticks[1], handler_end) << "a point passed during the handler came late";
}

TEST_F(TimerTest, PointsMissedWhileTheThreadWasBusyAreSkipped) {
    constexpr std::int64_t interval = 20 * ms;
    platform.create_timer(window, 20);
    // The thread is busy for several intervals before the loop runs at all.
    QThread::msleep(110);
    ASSERT_TRUE(run_until([&] { return ticks.size() >= 3; }));
    // The five missed points give one tick; the next two wait for their own points of the grid,
    // so three ticks span more than an interval. Delivering the missed points late would give
    // them within a moment. (The exact points are the grid's unit tests'; wall-clock slots
    // would judge a loaded machine's lateness.)
    EXPECT_GE(ticks[2] - ticks[0], interval / 2) << "missed points delivered late in a burst";
}

TEST_F(TimerTest, TimerDestroyedInItsOwnHandlerStops) {
    platform::TimerId timer{};
    on_tick = [&](const Event&) { platform.destroy_timer(timer); };
    timer = platform.create_timer(window, 10);
    ASSERT_TRUE(run_until([&] { return !ticks.empty(); }));
    QTest::qWait(60);
    EXPECT_EQ(ticks.size(), 1U);
}

TEST_F(TimerTest, AYieldInATickRunsWhatIsPendingInOrder) {
    // Queued calls stand for what reaches the loop from elsewhere (D-Bus replies, the tray's
    // menu): one posted before the tick's pass, two by the handler itself before it yields.
    std::vector<std::string> order;
    QObject context;
    const auto post = [&](std::string name) {
        QMetaObject::invokeMethod(
            &context, [&order, name] { order.push_back(name); }, Qt::QueuedConnection);
    };
    on_tick = [&](const Event&) {
        if (ticks.size() == 1) {
            post("posted in the handler");
            post("posted in the handler, second");
            order.push_back("yield");
            platform.yield();
            order.push_back("handler returns");
        }
    };
    platform.create_timer(window, 30);
    QTest::qWait(10);
    post("posted before the tick");
    ASSERT_TRUE(run_until([&] { return ticks.size() >= 2; }));
    EXPECT_EQ(order,
              (std::vector<std::string>{"posted before the tick", "yield", "posted in the handler",
                                        "posted in the handler, second", "handler returns"}));
}

TEST_F(TimerTest, AYieldWithNothingPendingLeavesTheTimersOnTheirGrid) {
    constexpr std::int64_t interval = 25 * ms;
    on_tick = [&](const Event&) { platform.yield(); };
    const std::int64_t created = clock.nsecsElapsed();
    platform.create_timer(window, 25);
    ASSERT_TRUE(run_until([&] { return ticks.size() >= 6; }));
    std::int64_t previous_point = 0;
    for (const auto t : ticks) {
        const std::int64_t point = (t - created) / interval;
        EXPECT_GT(point, previous_point) << "two ticks for one grid point";
        previous_point = point;
    }
    EXPECT_TRUE(platform.timers().armed());
}

}  // namespace
}  // namespace tarnlow::qt::testing
