// The program's timers as every platform keeps them, stated once. A timer created at S with
// interval I ticks at S + I, S + 2I, ...:
// - a tick that falls due while the same timer's handler still runs is not delivered;
// - points of the grid that passed unseen (the thread was busy, or the handler ran long) are
//   skipped: one tick however late, never a burst of late ones;
// - an asleep timer costs nothing (the platform's wake-up ignores it) and, woken, ticks on its
//   own grid again, at the first point after the wake, never at one that has passed;
// - ticks due at the same time run in the order they fell due, then in creation order.
// The grid reads the time from the clock it is given (the platform's monotonic clock, or a
// virtual one), and tells the platform when to wake next, so a platform arms one native
// wake-up at a time, whatever the number of timers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace tarnlow::platform {

class TimerGrid {
  public:
    // A point on the platform's clock, from any origin that stays put.
    using Time = std::chrono::nanoseconds;
    using Clock = std::function<Time()>;
    // Called with the time to wake next whenever that changes, and after every run (nothing:
    // no awake timer is left). The platform arms its one native wake-up for it, or disarms
    // it. A wake-up that comes before that time only costs an empty run.
    using Arm = std::function<void(std::optional<Time>)>;
    // Runs the program's handler of one tick.
    using Deliver = std::function<void(TimerId timer, WindowId owner)>;

    // Shorter intervals run at this one. Windows' own timers never fire sooner than 10 ms
    // (anything shorter is raised to that), so it is the shortest interval every platform
    // keeps alike; the program's timers are 100 and 500 ms, and a runaway interval cannot wake
    // the machine more than a hundred times a second.
    static constexpr int shortest_interval_ms = 10;

    explicit TimerGrid(Clock clock, Arm arm = {});
    // Its clock and wake-up belong to the platform that made it.
    TimerGrid(const TimerGrid&) = delete;
    TimerGrid& operator=(const TimerGrid&) = delete;

    // A new timer, ticking from now; its id is new (1, 2, ...: the platform's timer handles).
    TimerId create(WindowId owner, int interval_ms);
    void destroy(TimerId id);
    void destroy_owned_by(WindowId owner);
    void clear();
    void set_asleep(TimerId id, bool asleep);

    // When the next tick falls due: the earliest point of an awake timer whose handler is not
    // running. This is what the native wake-up waits for.
    std::optional<Time> next_due() const;
    // Delivers every tick due now, earliest first, each timer at most once. The platform calls
    // it when its wake-up fires, or whenever it looks for due ticks; before it returns the
    // wake-up is armed (or disarmed) again, so one that came early or late costs nothing more.
    void run_due(const Deliver& deliver);

  private:
    struct Timer {
        TimerId id = TimerId::none;
        WindowId owner = WindowId::none;
        Time start{};
        Time interval{};
        Time next{};  // the next point of the grid to deliver
        bool asleep = false;
        bool running = false;
    };

    // The awake timer, its handler not running, due first (the first created on a tie), or
    // nothing.
    const Timer* earliest() const;
    Timer* find(TimerId id);
    // The first point of the timer's grid strictly after `now`.
    static Time point_after(const Timer& timer, Time now);
    void deliver_tick(TimerId id, const Deliver& deliver);
    // Tells the platform the next due time, unless its wake-up is still armed for it.
    void rearm();
    // What the wake-up is armed for: next_due(), or the next point of a running timer if that
    // comes first.
    std::optional<Time> wake_up_time() const;

    Clock clock_;
    Arm arm_;
    // A program has a handful of timers: a vector searched by id is smaller in the static
    // Windows program than a std::map, and no slower.
    std::vector<Timer> timers_;
    std::uint32_t last_id_ = 0;  // ids grow, so they give the creation order too
    std::optional<Time> armed_;  // what the platform's wake-up was last armed for
    bool wake_up_spent_ = false;
};

}  // namespace tarnlow::platform
