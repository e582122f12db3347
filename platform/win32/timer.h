// The program's interval timers, on the native window timer of their owner window.
#pragma once

#include <windows.h>

namespace tarnlow::win32 {

class Timer {
  public:
    // Starts ticking at once: the first tick comes one interval from now.
    Timer(HWND owner, UINT_PTR id, int interval_ms);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void set_asleep(bool asleep);
    // Called for each WM_TIMER of this timer; says whether a tick is to be delivered.
    bool take_tick();

    // Set while the program's handler of this timer runs, so that it is never re-entered.
    bool running = false;

  private:
    double elapsed_ms() const;

    HWND owner_;
    UINT_PTR id_;
    UINT interval_;
    LARGE_INTEGER start_{};
    LARGE_INTEGER frequency_{};
    bool asleep_ = false;
    bool waking_ = false;
};

}  // namespace tarnlow::win32
