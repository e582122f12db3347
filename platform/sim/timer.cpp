// Simulated timers: the timer grid on the virtual clock, which moves only when the scenario
// waits.
#include <algorithm>
#include <chrono>

#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

using platform::TimerId;

namespace {

std::uint64_t whole_milliseconds(platform::TimerGrid::Time time) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
}

}  // namespace

platform::TimerGrid::Time SimPlatform::clock() const {
    return std::chrono::milliseconds(now_ms_);
}

platform::TimerId SimPlatform::create_timer(platform::WindowId owner, int interval_ms) {
    return timers_.create(owner, interval_ms);
}

void SimPlatform::destroy_timer(TimerId id) {
    timers_.destroy(id);
}

void SimPlatform::set_timer_asleep(TimerId id, bool asleep) {
    timers_.set_asleep(id, asleep);
}

void SimPlatform::run_due_ticks() {
    timers_.run_due([this](TimerId id, platform::WindowId owner) {
        deliver(platform::Event::tick(id, owner));
    });
}

void SimPlatform::advance(std::uint64_t ms) {
    const std::uint64_t target = now_ms_ + ms;
    // The clock goes from one due tick to the next; every interval is whole milliseconds.
    for (auto due = timers_.next_due(); due && whole_milliseconds(*due) <= target;
         due = timers_.next_due()) {
        now_ms_ = std::max(now_ms_, whole_milliseconds(*due));
        run_due_ticks();
        if (ended()) {
            return;
        }
    }
    // A nested wait inside a tick may have moved the clock past the target: never go back.
    now_ms_ = std::max(now_ms_, target);
}

}  // namespace tarnlow::sim
