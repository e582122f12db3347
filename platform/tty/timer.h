// The program's timers on the monotonic clock (CLOCK_MONOTONIC, which wall-clock changes do not
// move). A timer created at S ticks on its grid S + kI: a tick missed because the thread was busy
// is dropped rather than delivered late in a burst, a tick that falls due while the same timer's
// handler runs is not delivered, and an asleep timer is left out of the wait altogether and
// wakes onto the next point of its grid. Pure bookkeeping: the clock is passed in.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace tarnlow::tty {

// Nanoseconds on CLOCK_MONOTONIC.
std::int64_t monotonic_now();

class Timers {
  public:
    platform::TimerId create(platform::WindowId owner, int interval_ms, std::int64_t now);
    void destroy(platform::TimerId id);
    void destroy_owned_by(platform::WindowId owner);
    void set_asleep(platform::TimerId id, bool asleep, std::int64_t now);

    // When the next awake timer falls due, if any.
    std::optional<std::int64_t> next_due() const;
    // The timers due at `now`, in the order they fall due (creation order on a tie). Each one's
    // grid moves past `now`; one still running or already taken loses this tick.
    std::vector<platform::TimerId> take_due(std::int64_t now);

    // Around the handler of a taken tick: `begin_tick` says whether to deliver it (the timer
    // may have gone or fallen asleep since it was taken).
    bool begin_tick(platform::TimerId id);
    void end_tick(platform::TimerId id);

  private:
    struct Timer {
        platform::WindowId owner = platform::WindowId::none;
        std::int64_t start = 0;
        std::int64_t interval = 0;
        std::int64_t next = 0;  // the next point of the grid
        bool asleep = false;
        bool taken = false;  // taken for delivery, handler not yet begun
        bool running = false;
    };
    static std::int64_t next_point_after(const Timer& timer, std::int64_t now);

    std::map<platform::TimerId, Timer> timers_;
    std::uint32_t last_id_ = 0;
};

}  // namespace tarnlow::tty
