#include "platform/timer_grid.h"

#include <algorithm>
#include <utility>

namespace tarnlow::platform {

TimerGrid::TimerGrid(Clock clock, Arm arm) : clock_(std::move(clock)), arm_(std::move(arm)) {}

TimerId TimerGrid::create(WindowId owner, int interval_ms) {
    Timer timer;
    timer.id = TimerId{++last_id_};
    timer.owner = owner;
    timer.start = clock_();
    timer.interval = std::chrono::milliseconds(std::max(interval_ms, shortest_interval_ms));
    timer.next = timer.start + timer.interval;
    timers_.push_back(timer);
    rearm();
    return timer.id;
}

void TimerGrid::destroy(TimerId id) {
    std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; });
    rearm();
}

void TimerGrid::destroy_owned_by(WindowId owner) {
    std::erase_if(timers_, [owner](const Timer& timer) { return timer.owner == owner; });
    rearm();
}

void TimerGrid::clear() {
    timers_.clear();
    rearm();
}

void TimerGrid::set_asleep(TimerId id, bool asleep) {
    Timer* const found = find(id);
    if (found == nullptr || found->asleep == asleep) {
        return;
    }
    Timer& timer = *found;
    timer.asleep = asleep;
    if (!asleep) {
        // The points that passed while it slept are gone, the current one included.
        timer.next = std::max(timer.next, point_after(timer, clock_()));
    }
    rearm();
}

TimerGrid::Timer* TimerGrid::find(TimerId id) {
    const auto found = std::find_if(timers_.begin(), timers_.end(),
                                    [id](const Timer& timer) { return timer.id == id; });
    return found == timers_.end() ? nullptr : &*found;
}

const TimerGrid::Timer* TimerGrid::earliest() const {
    const Timer* earliest = nullptr;
    for (const Timer& candidate : timers_) {
        if (candidate.asleep || candidate.running) {
            continue;
        }
        if (earliest == nullptr || candidate.next < earliest->next ||
            (candidate.next == earliest->next && candidate.id < earliest->id)) {
            earliest = &candidate;
        }
    }
    return earliest;
}

std::optional<TimerGrid::Time> TimerGrid::next_due() const {
    const Timer* const found = earliest();
    return found == nullptr ? std::nullopt : std::optional(found->next);
}

void TimerGrid::run_due(const Deliver& deliver) {
    wake_up_spent_ = true;  // the wake-up that led here has fired, or may have
    const Time now = clock_();
    // A delivered timer's next point lies past `now`, as does that of one created or woken
    // meanwhile: each timer is delivered once at most.
    for (const Timer* due = earliest(); due != nullptr && due->next <= now; due = earliest()) {
        deliver_tick(due->id, deliver);
    }
    rearm();
}

void TimerGrid::deliver_tick(TimerId id, const Deliver& deliver) {
    Timer& timer = *find(id);  // the timer earliest() found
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
            if (Timer* const ended = grid.find(id)) {
                ended->running = false;
                ended->next = std::max(ended->next, point_after(*ended, grid.clock_()));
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

std::optional<TimerGrid::Time> TimerGrid::wake_up_time() const {
    const Time now = clock_();
    std::optional<Time> due;
    for (const Timer& timer : timers_) {
        // A running timer's next point counts while it lies ahead: a handler that returns
        // before it then leaves the wake-up as it was, armed once a tick. One that has passed
        // waits for the handler to return.
        if (timer.asleep || (timer.running && timer.next <= now)) {
            continue;
        }
        if (!due || timer.next < *due) {
            due = timer.next;
        }
    }
    return due;
}

void TimerGrid::rearm() {
    const std::optional<Time> due = wake_up_time();
    if (due == armed_ && !wake_up_spent_) {
        return;
    }
    armed_ = due;
    wake_up_spent_ = false;
    if (arm_) {
        arm_(due);
    }
}

}  // namespace tarnlow::platform
