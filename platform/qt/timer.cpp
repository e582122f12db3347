#include "platform/qt/timer.h"
#include "platform/qt/qt_platform.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tarnlow::qt {

using platform::WindowId;

using Time = platform::TimerGrid::Time;

int milliseconds_until(Time due, Time now) {
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(due - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, remaining.count()));
}

Timers::Timers(platform::TimerGrid::Deliver deliver)
    : deliver_(std::move(deliver)),
      grid_([this] { return now(); }, [this](std::optional<Time> due) { arm(due); }) {
    clock_.start();
    wake_up_.setSingleShot(true);
    // Precise: Qt's coarse timers may fire up to 5 % early, which would cost a second wake-up
    // to reach the tick.
    wake_up_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_up_, &QTimer::timeout, [this] { grid_.run_due(deliver_); });
}

Time Timers::now() const {
    return std::chrono::nanoseconds(clock_.nsecsElapsed());
}

void Timers::arm(std::optional<Time> due) {
    if (due) {
        wake_up_.start(milliseconds_until(*due, now()));
    } else {
        wake_up_.stop();
    }
}

platform::TimerId QtPlatform::create_timer(WindowId owner, int interval_ms) {
    return timers_.create(owner, interval_ms);
}

void QtPlatform::destroy_timer(platform::TimerId timer) {
    timers_.destroy(timer);
}

void QtPlatform::set_timer_asleep(platform::TimerId timer, bool asleep) {
    timers_.set_asleep(timer, asleep);
}

}  // namespace tarnlow::qt
