#include "platform/qt/timer.h"

#include <QTimerEvent>
#include <algorithm>
#include <utility>

namespace tarnlow::qt {

namespace grid {

std::int64_t last_index(std::int64_t elapsed, std::int64_t interval) {
    if (elapsed < 0 || interval <= 0) {
        return 0;
    }
    return elapsed / interval;
}

std::int64_t next_index(std::int64_t elapsed, std::int64_t interval) {
    return last_index(elapsed, interval) + 1;
}

int milliseconds_until(std::int64_t index, std::int64_t elapsed, std::int64_t interval) {
    const std::int64_t remaining = index * interval - elapsed;
    if (remaining <= 0) {
        return 0;
    }
    constexpr std::int64_t ns_per_ms = 1'000'000;
    return static_cast<int>((remaining + ns_per_ms - 1) / ns_per_ms);
}

}  // namespace grid

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;

}  // namespace

Timers::Timers(std::function<void(platform::TimerId)> deliver) : deliver_(std::move(deliver)) {
    clock_.start();
}

Timers::~Timers() {
    for (auto& [id, entry] : entries_) {
        stop_waiting(entry);
    }
}

platform::TimerId Timers::create(platform::WindowId owner, int interval_ms) {
    const auto id = static_cast<platform::TimerId>(next_id_++);
    Entry entry;
    entry.owner = owner;
    entry.start = clock_.nsecsElapsed();
    entry.interval = std::max(1, interval_ms) * ns_per_ms;
    auto& stored = entries_.emplace(id, entry).first->second;
    wait_for_next(id, stored);
    return id;
}

void Timers::destroy(platform::TimerId timer) {
    const auto found = entries_.find(timer);
    if (found == entries_.end()) {
        return;
    }
    stop_waiting(found->second);
    entries_.erase(found);
}

void Timers::destroy_owned_by(platform::WindowId owner) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner == owner) {
            stop_waiting(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void Timers::set_asleep(platform::TimerId timer, bool asleep) {
    const auto found = entries_.find(timer);
    if (found == entries_.end() || found->second.asleep == asleep) {
        return;
    }
    Entry& entry = found->second;
    entry.asleep = asleep;
    if (asleep) {
        stop_waiting(entry);
    } else if (!entry.running) {
        // A running handler's timer waits again when the handler returns.
        wait_for_next(timer, entry);
    }
}

bool Timers::is_waiting(platform::TimerId timer) const {
    const auto found = entries_.find(timer);
    return found != entries_.end() && found->second.qt_timer != 0;
}

void Timers::wait_for_next(platform::TimerId id, Entry& entry) {
    stop_waiting(entry);
    const std::int64_t elapsed = clock_.nsecsElapsed() - entry.start;
    // Grid points already passed (while asleep, or while the handler ran) are not delivered.
    entry.next = std::max(entry.next, grid::next_index(elapsed, entry.interval));
    const int delay = grid::milliseconds_until(entry.next, elapsed, entry.interval);
    // Precise: Qt's coarse timers may fire up to 5 % early, which would cost a second wake-up
    // to reach the grid point.
    entry.qt_timer = startTimer(delay, Qt::PreciseTimer);
    if (entry.qt_timer != 0) {
        by_qt_timer_[entry.qt_timer] = id;
    }
}

void Timers::stop_waiting(Entry& entry) {
    if (entry.qt_timer == 0) {
        return;
    }
    killTimer(entry.qt_timer);
    by_qt_timer_.erase(entry.qt_timer);
    entry.qt_timer = 0;
}

void Timers::timerEvent(QTimerEvent* event) {
    const auto by_qt = by_qt_timer_.find(event->timerId());
    if (by_qt == by_qt_timer_.end()) {
        killTimer(event->timerId());
        return;
    }
    const platform::TimerId id = by_qt->second;
    auto found = entries_.find(id);
    if (found == entries_.end()) {
        return;
    }
    stop_waiting(found->second);
    const std::int64_t elapsed = clock_.nsecsElapsed() - found->second.start;
    const std::int64_t due = grid::last_index(elapsed, found->second.interval);
    if (due >= found->second.next) {
        // One tick however late the event loop was; nothing waits while the handler runs.
        found->second.next = due + 1;
        found->second.running = true;
        deliver_(id);
        found = entries_.find(id);  // the handler may have destroyed it
        if (found == entries_.end()) {
            return;
        }
        found->second.running = false;
    }
    if (!found->second.asleep) {
        wait_for_next(id, found->second);
    }
}

}  // namespace tarnlow::qt
