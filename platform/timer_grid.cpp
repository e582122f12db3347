#include "platform/timer_grid.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace tarnlow::platform {

TimerGrid::TimerGrid(Clock clock, Arm arm) : clock_(std::move(clock)), arm_(std::move(arm)) {}

void TimerGrid::create(TimerId id, WindowId owner, int interval_ms) {
    Timer timer;
    timer.owner = owner;
    timer.start = clock_();
    timer.interval = std::chrono::milliseconds(std::max(interval_ms, shortest_interval_ms));
    timer.next = timer.start + timer.interval;
    timer.order = created_++;
    timers_[id] = timer;
    rearm();
}

void TimerGrid::destroy(TimerId id) {
    timers_.erase(id);
    rearm();
}

void TimerGrid::destroy_owned_by(WindowId owner) {
    std::erase_if(timers_, [owner](const auto& entry) { return entry.second.owner == owner; });
    rearm();
}

void TimerGrid::clear() {
    timers_.clear();
    rearm();
}

void TimerGrid::set_asleep(TimerId id, bool asleep) {
    const auto found = timers_.find(id);
    if (found == timers_.end() || found->second.asleep == asleep) {
        return;
    }
    Timer& timer = found->second;
    timer.asleep = asleep;
    if (!asleep) {
        // The points that passed while it slept are gone, the current one included.
        timer.next = std::max(timer.next, point_after(timer, clock_()));
    }
    rearm();
}

std::optional<TimerGrid::Time> TimerGrid::next_due() const {
    std::optional<Time> due;
    for (const auto& [id, timer] : timers_) {
        if (!timer.asleep && !timer.running && (!due || timer.next < *due)) {
            due = timer.next;
        }
    }
    return due;
}

void TimerGrid::run_due(const Deliver& deliver) {
    armed_.reset();  // the wake-up that led here has fired
    const Time now = clock_();
    std::vector<std::tuple<Time, std::uint64_t, TimerId>> due;
    for (const auto& [id, timer] : timers_) {
        if (!timer.asleep && !timer.running && timer.next <= now) {
            due.emplace_back(timer.next, timer.order, id);
        }
    }
    std::sort(due.begin(), due.end());
    for (const auto& [point, order, id] : due) {
        // An earlier handler may have destroyed it, put it to sleep, or (by yielding) already
        // delivered this point.
        const auto found = timers_.find(id);
        if (found != timers_.end() && !found->second.asleep && !found->second.running &&
            found->second.next == point) {
            deliver_tick(id, deliver);
        }
    }
    rearm();
}

void TimerGrid::deliver_tick(TimerId id, const Deliver& deliver) {
    Timer& timer = timers_.at(id);
    const WindowId owner = timer.owner;
    timer.next = point_after(timer, clock_());
    timer.running = true;
    // The other timers go on while this handler runs: it may yield or wait in a modal loop.
    rearm();
    struct Done {
        TimerGrid& grid;
        TimerId id;
        ~Done() {
            // The handler may have destroyed its timer; the points that passed while it ran
            // are not delivered late.
            if (const auto found = grid.timers_.find(id); found != grid.timers_.end()) {
                Timer& ended = found->second;
                ended.running = false;
                ended.next = std::max(ended.next, point_after(ended, grid.clock_()));
            }
        }
    } done{*this, id};
    deliver(id, owner);
}

TimerGrid::Time TimerGrid::point_after(const Timer& timer, Time now) {
    if (now < timer.start) {
        return timer.start + timer.interval;
    }
    return timer.start + ((now - timer.start) / timer.interval + 1) * timer.interval;
}

void TimerGrid::rearm() {
    const std::optional<Time> due = next_due();
    if (due == armed_) {
        return;
    }
    armed_ = due;
    if (arm_) {
        arm_(due);
    }
}

}  // namespace tarnlow::platform
