#include "platform/tty/timer.h"

#include <time.h>

#include <algorithm>
#include <tuple>

namespace tarnlow::tty {

using platform::TimerId;

std::int64_t monotonic_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

TimerId Timers::create(platform::WindowId owner, int interval_ms, std::int64_t now) {
    // Like the desktop's timers, intervals under 10 ms run at 10 ms.
    const std::int64_t interval = std::max(interval_ms, 10) * std::int64_t{1'000'000};
    const TimerId id{++last_id_};
    timers_[id] = Timer{owner, now, interval, now + interval};
    return id;
}

void Timers::destroy(TimerId id) {
    timers_.erase(id);
}

void Timers::destroy_owned_by(platform::WindowId owner) {
    std::erase_if(timers_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

std::int64_t Timers::next_point_after(const Timer& timer, std::int64_t now) {
    if (now < timer.start) {
        return timer.start + timer.interval;
    }
    return timer.start + ((now - timer.start) / timer.interval + 1) * timer.interval;
}

void Timers::set_asleep(TimerId id, bool asleep, std::int64_t now) {
    const auto found = timers_.find(id);
    if (found == timers_.end() || found->second.asleep == asleep) {
        return;
    }
    Timer& timer = found->second;
    timer.asleep = asleep;
    if (!asleep) {
        timer.next = std::max(timer.next, next_point_after(timer, now));
    }
}

std::optional<std::int64_t> Timers::next_due() const {
    std::optional<std::int64_t> due;
    for (const auto& [id, timer] : timers_) {
        if (!timer.asleep && (!due || timer.next < *due)) {
            due = timer.next;
        }
    }
    return due;
}

std::vector<TimerId> Timers::take_due(std::int64_t now) {
    std::vector<std::tuple<std::int64_t, TimerId>> due;
    for (auto& [id, timer] : timers_) {
        if (timer.asleep || timer.next > now) {
            continue;
        }
        if (!timer.taken && !timer.running) {
            timer.taken = true;
            due.emplace_back(timer.next, id);
        }
        timer.next = next_point_after(timer, now);
    }
    std::sort(due.begin(), due.end());
    std::vector<TimerId> ids;
    ids.reserve(due.size());
    for (const auto& [when, id] : due) {
        ids.push_back(id);
    }
    return ids;
}

bool Timers::begin_tick(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return false;
    }
    Timer& timer = found->second;
    timer.taken = false;
    if (timer.asleep || timer.running) {
        return false;
    }
    timer.running = true;
    return true;
}

void Timers::end_tick(TimerId id) {
    const auto found = timers_.find(id);
    if (found != timers_.end()) {
        found->second.running = false;
    }
}

}  // namespace tarnlow::tty
