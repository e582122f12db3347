// Timers of the Qt platform, each on a fixed grid of ticks from its creation.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/platform.h"

namespace tarnlow::qt {

// The grid of a timer created at S with interval I is S + k*I, k = 1, 2, ...
// Times are nanoseconds since S.
namespace grid {

// The index of the last grid point at or before `elapsed` (0 before the first tick).
std::int64_t last_index(std::int64_t elapsed, std::int64_t interval);
// The index of the first grid point strictly after `elapsed`.
std::int64_t next_index(std::int64_t elapsed, std::int64_t interval);
// Whole milliseconds from `elapsed` until grid point `index`, rounded up so that a timer never
// fires before the point; 0 if it has passed.
int milliseconds_until(std::int64_t index, std::int64_t elapsed, std::int64_t interval);

}  // namespace grid

// The platform's timers. Each waits for one grid point at a time with a single Qt timer that
// exists only while it is awake: an asleep timer costs nothing. A grid point that passes while
// the same timer's handler runs (for example inside a yield) is skipped, never delivered late.
class Timers final : public QObject {
  public:
    explicit Timers(std::function<void(platform::TimerId)> deliver);
    ~Timers() override;
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    platform::TimerId create(platform::WindowId owner, int interval_ms);
    void destroy(platform::TimerId timer);
    void destroy_owned_by(platform::WindowId owner);
    void set_asleep(platform::TimerId timer, bool asleep);

    // For tests: whether a Qt timer is waiting for the timer's next grid point.
    bool is_waiting(platform::TimerId timer) const;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    struct Entry {
        platform::WindowId owner = platform::WindowId::none;
        std::int64_t start = 0;     // S, nanoseconds on clock_
        std::int64_t interval = 0;  // I, nanoseconds
        std::int64_t next = 1;      // the grid point waited for
        int qt_timer = 0;           // 0 while nothing waits
        bool asleep = false;
        bool running = false;  // its handler is running
    };

    void wait_for_next(platform::TimerId id, Entry& entry);
    void stop_waiting(Entry& entry);

    std::function<void(platform::TimerId)> deliver_;
    QElapsedTimer clock_;
    std::map<platform::TimerId, Entry> entries_;
    std::map<int, platform::TimerId> by_qt_timer_;
    std::uint32_t next_id_ = 1;
};

}  // namespace tarnlow::qt
