/*
 * Reads the monotonic clock, turns the next due time into a timeout for the poll, and passes timer
 * requests on to timers_. An overdue tick gives a zero timeout, while an absent due time gives no
 * timeout, and the two mean opposite waits.
 */
#include "platform/tty/timer.h"
#include "platform/tty/tty_platform.h"

#include <algorithm>
#include <chrono>

namespace tarnlow::tty {

using platform::TimerId;
using platform::WindowId;

using Time = platform::TimerGrid::Time;

Time monotonic_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::optional<timespec> poll_timeout(std::optional<Time> due, Time now) {
    if (!due) {
        return std::nullopt;
    }
    // ppoll waits at least this long on the monotonic clock, so the tick is due when it ends.
    const Time left = std::max(Time::zero(), *due - now);
    // Whole seconds come off first so that tv_nsec stays below one second, as timespec requires:
    // 1.25 s left becomes 1 and 250000000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(seconds.count());
    timeout.tv_nsec = static_cast<long>((left - seconds).count());
    return timeout;
}

TimerId TtyPlatform::create_timer(WindowId owner, int interval_ms) {
    return timers_.create(owner, interval_ms);
}

void TtyPlatform::destroy_timer(TimerId timer) {
    timers_.destroy(timer);
}

void TtyPlatform::set_timer_asleep(TimerId timer, bool asleep) {
    timers_.set_asleep(timer, asleep);
}

}  // namespace tarnlow::tty
