// Simulated timers on the virtual clock: a timer created at S is due at S + I, S + 2I, ...
#include <algorithm>
#include <limits>

#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

using platform::TimerId;

platform::TimerId SimPlatform::create_timer(platform::WindowId owner, int interval_ms) {
    const std::uint32_t id = next_id_++;
    SimTimer& timer = timers_[id];
    timer.owner = owner;
    timer.interval = static_cast<std::uint64_t>(interval_ms > 0 ? interval_ms : 1);
    timer.next_due = now_ms_ + timer.interval;
    return TimerId{id};
}

void SimPlatform::destroy_timer(TimerId id) {
    timers_.erase(static_cast<std::uint32_t>(id));
}

void SimPlatform::set_timer_asleep(TimerId id, bool asleep) {
    // An asleep timer's points of the grid pass without a tick, so waking it keeps the grid.
    if (const auto found = timers_.find(static_cast<std::uint32_t>(id)); found != timers_.end()) {
        found->second.asleep = asleep;
    }
}

std::optional<std::uint32_t> SimPlatform::due_timer(std::uint64_t by) const {
    std::optional<std::uint32_t> earliest;
    std::uint64_t earliest_due = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [id, timer] : timers_) {  // creation order breaks ties
        if (!timer.running && timer.next_due <= by && timer.next_due < earliest_due) {
            earliest = id;
            earliest_due = timer.next_due;
        }
    }
    return earliest;
}

void SimPlatform::deliver_tick(std::uint32_t id) {
    SimTimer& timer = timers_.at(id);
    timer.next_due += timer.interval;
    if (timer.asleep) {
        return;
    }
    timer.running = true;
    struct Done {
        SimPlatform& sim;
        std::uint32_t id;
        ~Done() {
            if (const auto found = sim.timers_.find(id); found != sim.timers_.end()) {
                SimTimer& ended = found->second;
                ended.running = false;
                // Points of the grid that passed while the handler ran (in a nested wait) are
                // dropped, not delivered in a burst afterwards.
                while (ended.next_due <= sim.now_ms_) {
                    ended.next_due += ended.interval;
                }
            }
        }
    } done{*this, id};
    platform::Event event;
    event.kind = platform::Event::Kind::timer;
    event.timer = TimerId{id};
    event.window = timer.owner;
    send(event);
}

void SimPlatform::advance(std::uint64_t ms) {
    const std::uint64_t target = now_ms_ + ms;
    while (const auto id = due_timer(target)) {
        const std::uint64_t due = timers_.at(*id).next_due;
        if (due > now_ms_) {
            now_ms_ = due;
        }
        deliver_tick(*id);
        if (ended_) {
            return;
        }
    }
    // A nested wait inside a tick may have moved the clock past the target: never go back.
    now_ms_ = std::max(now_ms_, target);
}

void SimPlatform::yield() {
    // Only what is already due runs; a yield never moves the clock or reads input.
    while (const auto id = due_timer(now_ms_)) {
        deliver_tick(*id);
    }
}

}  // namespace tarnlow::sim
