// The Windows platform's timers: the timer grid on the performance counter, woken by one
// native timer (SetTimer) armed for the next due tick, on a message-only window of its own.
// Its WM_TIMER comes through every message loop, the system's message boxes and menus
// included, so the timers go on inside them. With no awake timer nothing is armed.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/platform.h"
#include "platform/timer_grid.h"

namespace tarnlow::win32 {

class Timers {
  public:
    Timers(HINSTANCE instance, platform::TimerGrid::Deliver deliver);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    platform::TimerId create(platform::WindowId owner, int interval_ms) {
        return grid_.create(owner, interval_ms);
    }
    void destroy(platform::TimerId timer) { grid_.destroy(timer); }
    void destroy_owned_by(platform::WindowId owner) { grid_.destroy_owned_by(owner); }
    void set_asleep(platform::TimerId timer, bool asleep) { grid_.set_asleep(timer, asleep); }
    void clear() { grid_.clear(); }
    // Whether the native window could be made: without it no timer ever ticks.
    bool ready() const { return window_ != nullptr; }

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    platform::TimerGrid::Time now() const;
    void arm(std::optional<platform::TimerGrid::Time> due);
    void on_wake_up();

    HINSTANCE instance_;
    LARGE_INTEGER frequency_{};
    HWND window_ = nullptr;
    UINT period_ = 0;                        // the native timer's delay, 0 while none is set
    platform::TimerGrid::Time next_fire_{};  // when it is expected to come next
    // The due time last armed for: a tick that just ran, when the native timer fires for it.
    std::optional<platform::TimerGrid::Time> last_due_;
    platform::TimerGrid::Deliver deliver_;
    platform::TimerGrid grid_;
};

}  // namespace tarnlow::win32
