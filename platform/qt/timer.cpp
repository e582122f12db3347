#include "platform/qt/timer.h"
#include "platform/qt/qt_platform.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tarnlow::qt {

using platform::WindowId;

using Time = platform::TimerGrid::Time;

namespace {

// How far behind a point of the grid a repeating run may start: every tick comes that much
// after its point.
constexpr Time repeat_slack = std::chrono::milliseconds(2);

}  // namespace

int milliseconds_until(Time due, Time now) {
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(due - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, remaining.count()));
}

Timers::Timers(platform::TimerGrid::Deliver deliver)
    : deliver_(std::move(deliver)),
      grid_(&Timers::now,
            platform::TimerGrid::ArmRepeating(
                [this](std::optional<platform::TimerGrid::WakeUp> wake_up) { arm(wake_up); })) {
    // Precise: Qt's coarse timers may fire up to 5 % early, which would cost a second wake-up
    // to reach the tick. A precise repeating timer keeps its own run (each timeout one
    // interval after the last, never early) unless it fires a whole interval late.
    wake_up_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_up_, &QTimer::timeout, [this] { fired(); });
}

Time Timers::now() {
    // The monotonic clock QElapsedTimer reads too, without its bookkeeping.
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

void Timers::arm(std::optional<platform::TimerGrid::WakeUp> wake_up) {
    repeat_ms_ = 0;
    if (!wake_up) {
        wake_up_.stop();
        return;
    }
    const int period_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(wake_up->period).count());
    // A QTimer's first timeout is one interval after it starts. Armed on a point of the grid
    // (the usual case: the tick's own point has just been delivered), it repeats from now,
    // its timeouts that moment after the points; otherwise one shot reaches the first point
    // and the run starts there.
    const Time late = now() + wake_up->period - wake_up->due;
    if (late >= Time::zero() && late < repeat_slack) {
        wake_up_.setSingleShot(false);
        wake_up_.start(period_ms);
        return;
    }
    wake_up_.setSingleShot(true);
    wake_up_.start(milliseconds_until(wake_up->due, now()));
    repeat_ms_ = period_ms;
}

void Timers::fired() {
    if (repeat_ms_ != 0) {
        // The run starts before the ticks are delivered: the grid counts on it from here,
        // handlers that wait in a nested loop included.
        wake_up_.setSingleShot(false);
        wake_up_.start(std::exchange(repeat_ms_, 0));
    }
    grid_.run_due(deliver_);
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
