// The Qt platform's timers: the timer grid on a monotonic clock, woken by one precise Qt timer
// that repeats at the period the grid gives, so a lone timer is armed once and then costs no
// call into Qt per tick. With no awake timer nothing is armed, so an asleep timer costs no
// wake-up at all.
#pragma once

#include <QTimer>
#include <optional>

#include "platform/platform.h"
#include "platform/timer_grid.h"

namespace tarnlow::qt {

// Whole milliseconds from `now` until `due`, rounded up so that the wake-up never comes before
// the tick is due; 0 once it is.
int milliseconds_until(platform::TimerGrid::Time due, platform::TimerGrid::Time now);

class Timers {
  public:
    explicit Timers(platform::TimerGrid::Deliver deliver);
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    platform::TimerId create(platform::WindowId owner, int interval_ms) {
        return grid_.create(owner, interval_ms);
    }
    void destroy(platform::TimerId timer) { grid_.destroy(timer); }
    void destroy_owned_by(platform::WindowId owner) { grid_.destroy_owned_by(owner); }
    void set_asleep(platform::TimerId timer, bool asleep) { grid_.set_asleep(timer, asleep); }

    // For tests: whether the one wake-up is armed.
    bool armed() const { return wake_up_.isActive(); }

  private:
    static platform::TimerGrid::Time now();
    void arm(std::optional<platform::TimerGrid::WakeUp> wake_up);
    void fired();

    QTimer wake_up_;
    // The period to repeat at once the single shot that reaches the first point has fired.
    int repeat_ms_ = 0;
    platform::TimerGrid::Deliver deliver_;
    platform::TimerGrid grid_;
};

}  // namespace tarnlow::qt
