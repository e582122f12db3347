#include "platform/win32/timer.h"

#include <algorithm>
#include <cmath>

namespace tarnlow::win32 {

Timer::Timer(HWND owner, UINT_PTR id, int interval_ms)
    : owner_(owner), id_(id), interval_(static_cast<UINT>(std::max(interval_ms, 1))) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
    SetTimer(owner_, id_, interval_, nullptr);
}

Timer::~Timer() {
    KillTimer(owner_, id_);
}

double Timer::elapsed_ms() const {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 /
           static_cast<double>(frequency_.QuadPart);
}

void Timer::set_asleep(bool asleep) {
    if (asleep == asleep_) {
        return;
    }
    asleep_ = asleep;
    if (asleep) {
        // No native timer at all while asleep: no wake-ups, no cost.
        KillTimer(owner_, id_);
        waking_ = false;
        return;
    }
    // Back on the grid of the start time: a one-shot wait to the next grid point that has not
    // passed yet, then the periodic timer again from there.
    const double elapsed = elapsed_ms();
    const double next = (std::floor(elapsed / interval_) + 1) * interval_;
    const auto delay = static_cast<UINT>(std::max(1.0, std::ceil(next - elapsed)));
    waking_ = true;
    SetTimer(owner_, id_, delay, nullptr);
}

bool Timer::take_tick() {
    if (asleep_) {
        // KillTimer leaves a WM_TIMER already in the queue; it is not a tick.
        return false;
    }
    if (waking_) {
        waking_ = false;
        SetTimer(owner_, id_, interval_, nullptr);
    }
    return true;
}

}  // namespace tarnlow::win32
