#include "platform/win32/timer.h"
#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tarnlow::win32 {

using platform::TimerId;
using platform::WindowId;

using Time = platform::TimerGrid::Time;

namespace {

constexpr char window_class_name[] = "TarnlowTimers";
constexpr UINT_PTR wake_up_id = 1;

// Quirk: WM_TIMER is raised on the system's clock tick (15.6 ms unless some program asked for
// finer) against a tick count that lags the performance counter by up to one tick, so it can
// come that much before the delay asked for. A wake-up before the tick is due delivers nothing
// and costs a second one; waiting one tick longer keeps to one wake-up a tick.
constexpr std::chrono::milliseconds clock_tick{16};
// How much later than the margin a repeating timer may come and still be kept: the thread's
// latency when it was set after a tick.
constexpr std::chrono::milliseconds late_margin{8};

// The delay to give SetTimer for a tick due `remaining` from now.
UINT wake_up_delay(Time remaining) {
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(remaining) + clock_tick;
    // Shorter delays are raised to USER_TIMER_MINIMUM by SetTimer anyway.
    return static_cast<UINT>(
        std::max<std::chrono::milliseconds::rep>(USER_TIMER_MINIMUM, delay.count()));
}

}  // namespace

Timers::Timers(HINSTANCE instance, platform::TimerGrid::Deliver deliver)
    : instance_(instance),
      deliver_(std::move(deliver)),
      grid_([this] { return now(); }, [this](std::optional<Time> due) { arm(due); }) {
    QueryPerformanceFrequency(&frequency_);
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Timers::procedure;
    window_class.hInstance = instance_;
    window_class.lpszClassName = window_class_name;
    RegisterClassExA(&window_class);
    window_ = CreateWindowExA(0, window_class_name, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              instance_, this);
}

Timers::~Timers() {
    if (window_ != nullptr) {
        DestroyWindow(window_);  // its timer goes with it
    }
    UnregisterClassA(window_class_name, instance_);
}

Time Timers::now() const {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    // In two parts, so that a counter of many days' uptime does not overflow in nanoseconds.
    // Both are positive, and unsigned: the signed division and remainder together would link
    // a 64-bit division routine of their own into the 32-bit program, beside the unsigned one
    // the number texts already use.
    const auto counted = static_cast<std::uint64_t>(counter.QuadPart);
    const auto per_second = static_cast<std::uint64_t>(frequency_.QuadPart);
    const auto whole = static_cast<std::int64_t>(counted / per_second);
    const auto part = static_cast<std::int64_t>(counted % per_second * 1'000'000'000 / per_second);
    return std::chrono::seconds(whole) + std::chrono::nanoseconds(part);
}

void Timers::arm(std::optional<Time> due) {
    if (window_ == nullptr) {
        return;
    }
    if (!due) {
        if (period_ != 0) {
            KillTimer(window_, wake_up_id);
            period_ = 0;
        }
        return;
    }
    // Quirk: the native timer repeats with the delay it was set to, and under Wine each call
    // to set it is a round trip to its server, a wake-up of its own. So the repeating timer is
    // left alone while it comes when wanted: in the grid's steady state it was set once with
    // the grid's interval as its period, and its next firing, reckoned from when it was set
    // (never from when a firing was handled, which is later by the thread's latency), falls
    // within the clock tick's margin after the due tick. It is also left alone when the tick
    // is already due: the run in progress delivers it (several timers fell due at once), or
    // the repeating timer does within one period (a handler ran past it).
    using std::chrono::milliseconds;
    const Time from = now();
    if (period_ != 0 &&
        (*due <= from || (next_fire_ >= *due && next_fire_ <= *due + clock_tick + late_margin))) {
        last_due_ = *due;
        return;
    }
    // Set right after a tick ran, to come one interval of the grid later, it comes on the grid
    // (plus the margin) from then on. Anywhere else it is set for the due tick, and set again,
    // with the interval, once that tick has run.
    UINT delay = wake_up_delay(*due - from);
    if (last_due_ && *due > *last_due_ && from >= *last_due_ &&
        from - *last_due_ <= clock_tick + late_margin) {
        delay = static_cast<UINT>(std::chrono::round<milliseconds>(*due - *last_due_).count());
    }
    SetTimer(window_, wake_up_id, delay, nullptr);  // replaces the one set before
    period_ = delay;
    next_fire_ = from + milliseconds(delay);
    last_due_ = *due;
}

void Timers::on_wake_up() {
    // It repeats: it comes again one period after the firing it was expected at, unless the
    // grid, which arms or disarms the wake-up after every run, sets it otherwise. A firing
    // missed while the thread was busy is counted past.
    const Time arrived = now();
    do {
        next_fire_ += std::chrono::milliseconds(period_);
    } while (period_ != 0 && next_fire_ <= arrived);
    grid_.run_due(deliver_);
}

LRESULT CALLBACK Timers::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_TIMER && wparam == wake_up_id) {
        if (auto* timers = reinterpret_cast<Timers*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA))) {
            timers->on_wake_up();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

TimerId Win32Platform::create_timer(WindowId owner, int interval_ms) {
    if (find_window(owner) == nullptr) {
        return TimerId::none;
    }
    return timers_.create(owner, interval_ms);
}

void Win32Platform::destroy_timer(TimerId timer) {
    timers_.destroy(timer);
}

void Win32Platform::set_timer_asleep(TimerId timer, bool asleep) {
    timers_.set_asleep(timer, asleep);
}

}  // namespace tarnlow::win32
