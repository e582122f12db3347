// The program's timers as every platform keeps them, stated once. A timer created at S with
// interval I ticks at S + I, S + 2I, ... (S is the start of a timer created less than
// `same_moment` before, where there is one: timers made together tick together where their
// intervals meet, and one repeating native wake-up serves them all):
// - a tick that falls due while the same timer's handler still runs is not delivered;
// - points of the grid that passed unseen (the thread was busy, or the handler ran long) are
//   skipped: one tick however late, never a burst of late ones;
// - an asleep timer costs nothing (the platform's wake-up ignores it) and, woken, ticks on its
//   own grid again, at the first point after the wake, never at one that has passed;
// - ticks due at the same time run in the order they fell due, then in creation order.
// The grid reads the time from the clock it is given (the platform's monotonic clock, or a
// virtual one), and tells the platform when to wake next, so a platform arms one native
// wake-up at a time, whatever the number of timers. A platform whose native timer repeats by
// itself is told the period as well, and is armed again only when the next wake-up falls off
// that run: a lone timer, or one whose points the others do not cut, costs no native call per
// tick.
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
    // The wake-up of a repeating native timer: first at `due` (or a moment after it), then
    // every `period` after that first firing, until armed again.
    struct WakeUp {
        Time due{};
        Time period{};
        bool operator==(const WakeUp&) const = default;
    };
    // Called like Arm, with the period of the timer whose point `due` is.
    using ArmRepeating = std::function<void(std::optional<WakeUp>)>;
    // Runs the program's handler of one tick.
    using Deliver = std::function<void(TimerId timer, WindowId owner)>;

    // Shorter intervals run at this one. Windows' own timers never fire sooner than 10 ms
    // (anything shorter is raised to that), so it is the shortest interval every platform
    // keeps alike; the program's timers are 100 and 500 ms, and a runaway interval cannot wake
    // the machine more than a hundred times a second.
    static constexpr int shortest_interval_ms = 10;
    // Timers created this close together share a start. No platform's timers are finer, so it
    // changes no tick anyone could tell apart, and it holds on a machine slowed down too (a
    // debugger, an instruction counter), where making two timers takes milliseconds.
    static constexpr Time same_moment = std::chrono::milliseconds(shortest_interval_ms);

    explicit TimerGrid(Clock clock, Arm arm = {});
    TimerGrid(Clock clock, ArmRepeating arm);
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
    Timer* earliest();
    Timer* find(TimerId id);
    // The first point of the timer's grid strictly after `now`.
    static Time point_after(const Timer& timer, Time now);
    // Runs one handler; `now` is the time just read. Returns the time read at its end.
    Time deliver_tick(Timer& timer, Time now, const Deliver& deliver);
    // Tells the platform the next due time, unless its wake-up is still armed for it: after a
    // change to the timers, or at `now` in a run.
    void rearm();
    void rearm(Time now);
    // What the wake-up is armed for: next_due(), or the next point of a running timer if that
    // comes first, with the period of the timer (the shortest, on a tie) whose point it is.
    std::optional<WakeUp> wake_up(Time now) const;
    // Whether a repeating native wake-up, armed for `armed_` and just fired, comes next at
    // `next` by itself.
    bool repeats_into(const std::optional<WakeUp>& next, Time now) const;

    Clock clock_;
    Arm arm_;
    ArmRepeating arm_repeating_;
    // A program has a handful of timers: a vector searched by id is smaller in the static
    // Windows program than a std::map, and no slower.
    std::vector<Timer> timers_;
    std::uint32_t last_id_ = 0;    // ids grow, so they give the creation order too
    std::optional<WakeUp> armed_;  // what the platform's wake-up is armed for now
    bool wake_up_spent_ = false;
    int runs_ = 0;                   // run_due calls under way (a handler may run the grid again)
    std::uint64_t changes_ = 0;      // changes to the timers so far
    std::uint64_t armed_after_ = 0;  // how many there had been when the wake-up was armed
};

}  // namespace tarnlow::platform
