#include "platform/timer_grid.h"

#include <algorithm>
#include <utility>

namespace tarnlow::platform {

TimerGrid::TimerGrid(Clock clock, Arm arm) : clock_(std::move(clock)), arm_(std::move(arm)) {}

TimerGrid::TimerGrid(Clock clock, ArmRepeating arm)
    : clock_(std::move(clock)), arm_repeating_(std::move(arm)) {}

TimerId TimerGrid::create(WindowId owner, int interval_ms) {
    Timer timer;
    timer.id = TimerId{++last_id_};
    timer.owner = owner;
    timer.start = clock_();
    for (const Timer& other : timers_) {
        if (timer.start >= other.start && timer.start - other.start < same_moment) {
            timer.start = other.start;
            break;
        }
    }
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

TimerGrid::Timer* TimerGrid::earliest() {
    return const_cast<Timer*>(std::as_const(*this).earliest());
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
    Time at = now;  // the time as the next step sees it: each handler's end reads it again
    ++runs_;
    // A delivered timer's next point lies past `now`, as does that of one created or woken
    // meanwhile: each timer is delivered once at most.
    for (Timer* due = earliest(); due != nullptr && due->next <= now; due = earliest()) {
        at = deliver_tick(*due, at, deliver);
    }
    --runs_;
    // Unless the wake-up fired without a tick or something changed since the last handler's
    // arming, it stands.
    if (wake_up_spent_ || changes_ != armed_after_) {
        ++changes_;
        rearm(at);
    }
}

TimerGrid::Time TimerGrid::deliver_tick(Timer& timer, Time now, const Deliver& deliver) {
    const TimerId id = timer.id;
    const WindowId owner = timer.owner;
    timer.next = point_after(timer, now);
    timer.running = true;
    // The other timers go on while this handler runs: it may yield or wait in a modal loop.
    rearm(now);
    Time ended_at{};
    {
        struct Done {
            TimerGrid& grid;
            Timer& timer;
            TimerId id;
            std::uint64_t changes_before;
            Time& ended_at;
            ~Done() {
                ended_at = grid.clock_();
                // The handler may have destroyed its timer (or made one, moving the others):
                // either changes the timers, and then it is looked up again. The points that
                // passed while it ran are not delivered late.
                Timer* const ended = grid.changes_ == changes_before ? &timer : grid.find(id);
                if (ended != nullptr) {
                    const Time before = ended->next;
                    ended->running = false;
                    ended->next = std::max(before, point_after(*ended, ended_at));
                    if (ended->next != before) {
                        ++grid.changes_;  // the wake-up armed while it ran may be wrong now
                    }
                }
            }
        } done{*this, timer, id, changes_, ended_at};
        deliver(id, owner);
    }
    return ended_at;
}

TimerGrid::Time TimerGrid::point_after(const Timer& timer, Time now) {
    if (now < timer.start) {
        return timer.start + timer.interval;
    }
    return timer.start + ((now - timer.start) / timer.interval + 1) * timer.interval;
}

std::optional<TimerGrid::WakeUp> TimerGrid::wake_up(Time now) const {
    std::optional<WakeUp> next;
    for (const Timer& timer : timers_) {
        // A running timer's next point counts while it lies ahead: a handler that returns
        // before it then leaves the wake-up as it was, armed once a tick. One that has passed
        // waits for the handler to return.
        if (timer.asleep || (timer.running && timer.next <= now)) {
            continue;
        }
        if (!next || timer.next < next->due ||
            (timer.next == next->due && timer.interval < next->period)) {
            next = WakeUp{timer.next, timer.interval};
        }
    }
    return next;
}

bool TimerGrid::repeats_into(const std::optional<WakeUp>& next, Time now) const {
    // The native timer fires again one period after it fired, unless it fired a whole period
    // late: a native timer that late moves its run to the time it fired (Qt's does), off the
    // grid.
    return arm_repeating_ && wake_up_spent_ && armed_ && next &&
           next->due == armed_->due + armed_->period && next->period == armed_->period &&
           now < next->due;
}

void TimerGrid::rearm() {
    ++changes_;  // called after every change the platform made
    rearm(clock_());
}

void TimerGrid::rearm(Time now) {
    const std::optional<WakeUp> next = wake_up(now);
    if (arm_repeating_ && runs_ > 0 && next && next->due <= now) {
        // A tick due now that this run delivers next (ticks due together): a repeating
        // wake-up is left on its run rather than armed for now and then for the next point.
        // A handler that waits in a nested loop meanwhile gets it at the run's next firing.
        return;
    }
    const bool same = next.has_value() == armed_.has_value() &&
                      (!next || (arm_repeating_ ? *next == *armed_ : next->due == armed_->due));
    if (same && !wake_up_spent_) {
        armed_after_ = changes_;
        return;
    }
    armed_after_ = changes_;
    const bool call = !repeats_into(next, now);
    armed_ = next;
    wake_up_spent_ = false;
    if (!call) {
        return;
    }
    if (arm_repeating_) {
        arm_repeating_(next);
    } else if (arm_) {
        arm_(next ? std::optional(next->due) : std::nullopt);
    }
}

}  // namespace tarnlow::platform
