#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/tray.h"
#include "platform/win32/win32_platform.h"

namespace tarnlow::win32 {

using platform::ControlId;
using platform::Event;
using platform::IconId;
using platform::WindowId;
using platform::WindowState;

namespace {

std::uint32_t handle_value(const void* handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// The window's own timer that gives it back the size the program last set, started again at
// each other size the system gives it.
constexpr UINT_PTR restore_size_timer = 1;
constexpr UINT restore_size_delay_ms = 200;
constexpr int max_size_restores = 3;

// Wine's loader exports this; Windows' does not.
bool under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

Units::Units() {
    HDC screen = GetDC(nullptr);
    const int dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi_x > 0) {
        twips_per_pixel_x_ = 1440.0 / dpi_x;
    }
    if (dpi_y > 0) {
        twips_per_pixel_y_ = 1440.0 / dpi_y;
    }
}

int Units::to_pixels_x(double twips) const {
    return static_cast<int>(std::lround(twips / twips_per_pixel_x_));
}

int Units::to_pixels_y(double twips) const {
    return static_cast<int>(std::lround(twips / twips_per_pixel_y_));
}

WindowClasses::~WindowClasses() {
    for (const auto& name : names_) {
        UnregisterClassA(name.c_str(), instance_);
    }
}

const std::string& WindowClasses::get(const std::string& name, bool system_window_colour) {
    const std::string class_name = "Tarnlow" + name;
    const auto found = std::find(names_.begin(), names_.end(), class_name);
    if (found != names_.end()) {
        return *found;
    }
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Window::procedure;
    window_class.hInstance = instance_;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    const int colour = system_window_colour ? COLOR_WINDOW : COLOR_BTNFACE;
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1));
    window_class.lpszClassName = class_name.c_str();
    RegisterClassExA(&window_class);
    names_.push_back(class_name);
    return names_.back();
}

Window::Window(WindowEvents& events, platform::WindowId id, const platform::WindowDesc& desc,
               const std::string& class_name, HWND owner, const Units& units)
    : events_(events),
      id_(id),
      units_(units),
      bounds_(desc.bounds),
      close_box_(desc.close_box),
      minimize_box_(desc.minimize_box),
      taskbar_created_(taskbar_created_message()) {
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex_style = 0;
    if (desc.border == platform::WindowBorder::none) {
        // Borderless and never in the taskbar or the task switcher.
        style |= WS_POPUP;
        ex_style |= WS_EX_TOOLWINDOW;
    } else {
        // No WS_THICKFRAME: the user cannot resize it. An owned window is a dialog: a pop-up
        // with a caption, as the system's dialogs are. (Wine gives only owned pop-ups the X
        // dialog type, and openbox does not focus a new window of the normal type that skips
        // the taskbar, as an owned one does: an owned overlapped window opened without the
        // keyboard and with an inactive title.)
        style |= WS_CAPTION | (owner != nullptr && !desc.in_taskbar ? WS_POPUP : WS_OVERLAPPED);
        if (desc.close_box || desc.minimize_box || desc.maximize_box) {
            style |= WS_SYSMENU;
        }
        // Quirk: an X window manager iconifies any window (openbox offers it on every one),
        // and Wine passes that on, as SC_MINIMIZE, only to an enabled window with a minimize
        // box; otherwise it ignores it, and the dialog and its disabled owner vanished with no
        // icon to bring them back. So under Wine a dialog has the style, and its minimize is
        // undone below. On Windows it would show a minimize button where the program has none,
        // and nothing minimizes a window without one.
        if (desc.minimize_box || (owner != nullptr && under_wine())) {
            style |= WS_MINIMIZEBOX;
        }
        if (desc.maximize_box) {
            style |= WS_MAXIMIZEBOX;
        }
        // A window with an owner stays off the taskbar; one without is forced onto it.
        if (desc.in_taskbar) {
            ex_style |= WS_EX_APPWINDOW;
            owner = nullptr;
        }
    }
    CreateWindowExA(ex_style, class_name.c_str(), desc.caption.c_str(), style,
                    units.to_pixels_x(desc.bounds.left), units.to_pixels_y(desc.bounds.top),
                    units.to_pixels_x(desc.bounds.width), units.to_pixels_y(desc.bounds.height),
                    owner, nullptr, GetModuleHandleA(nullptr), this);
    if (hwnd_ == nullptr) {
        return;
    }
    // A system menu is needed for a minimize box; without a close box its Close item is off.
    if ((style & WS_SYSMENU) != 0 && !desc.close_box) {
        EnableMenuItem(GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
}

Window::~Window() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
}

void Window::set_caption(std::string_view caption) {
    SetWindowTextA(hwnd_, std::string(caption).c_str());
}

void Window::set_bounds(const platform::Rect& bounds) {
    bounds_ = bounds;
    apply_bounds();
}

RECT Window::frame() const {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_EXSTYLE)));
    return RECT{-frame.left, -frame.top, frame.right, frame.bottom};
}

void Window::apply_bounds() {
    const int left = units_.to_pixels_x(bounds_.left);
    const int top = units_.to_pixels_y(bounds_.top);
    // The form runtime's bounds, already grown where the client area would not hold its
    // controls inside this system's frame (see window_frame).
    const int width = units_.to_pixels_x(bounds_.width);
    const int height = units_.to_pixels_y(bounds_.height);
    applied_ = SIZE{width, height};
    size_restores_ = 0;
    if (IsIconic(hwnd_) || IsZoomed(hwnd_)) {
        // An iconic or maximized window keeps its restored place in its placement record.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(hwnd_, &placement);
        placement.rcNormalPosition = RECT{left, top, left + width, top + height};
        placement.showCmd = IsWindowVisible(hwnd_) ? static_cast<UINT>(placement.showCmd)
                                                   : static_cast<UINT>(SW_HIDE);
        applying_state_ = true;
        SetWindowPlacement(hwnd_, &placement);
        applying_state_ = false;
        return;
    }
    RECT now{};
    GetWindowRect(hwnd_, &now);
    if (now.left == left && now.top == top && now.right - now.left == width &&
        now.bottom - now.top == height) {
        return;
    }
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::restore_size() {
    RECT now{};
    GetWindowRect(hwnd_, &now);
    // A few times at most after each size the program set, so that a window manager that
    // insists on a size of its own is not fought without end.
    if (IsIconic(hwnd_) || IsZoomed(hwnd_) || size_restores_ >= max_size_restores ||
        (now.right - now.left == applied_.cx && now.bottom - now.top == applied_.cy)) {
        return;
    }
    ++size_restores_;
    SetWindowPos(hwnd_, nullptr, 0, 0, applied_.cx, applied_.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::set_visible(bool visible) {
    if (!visible) {
        ShowWindow(hwnd_, SW_HIDE);
        return;
    }
    int command = SW_SHOW;
    switch (state_) {
        case WindowState::minimized:
            command = SW_SHOWMINIMIZED;
            break;
        case WindowState::maximized:
            command = SW_SHOWMAXIMIZED;
            break;
        case WindowState::normal:
            command = IsIconic(hwnd_) || IsZoomed(hwnd_) ? SW_SHOWNORMAL : SW_SHOW;
            break;
    }
    applying_state_ = true;
    ShowWindow(hwnd_, command);
    applying_state_ = false;
}

void Window::set_state(WindowState state) {
    state_ = state;
    // A hidden window takes its state when it is shown: ShowWindow would show it now.
    if (!IsWindowVisible(hwnd_)) {
        return;
    }
    int command = SW_RESTORE;
    if (state == WindowState::minimized) {
        if (IsIconic(hwnd_)) {
            return;
        }
        command = SW_MINIMIZE;
    } else if (state == WindowState::maximized) {
        if (IsZoomed(hwnd_)) {
            return;
        }
        command = SW_MAXIMIZE;
    } else if (!IsIconic(hwnd_) && !IsZoomed(hwnd_)) {
        return;
    }
    applying_state_ = true;
    ShowWindow(hwnd_, command);
    applying_state_ = false;
}

void Window::set_icons(HICON big, HICON small) {
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void Window::paint_now() {
    // Paints what is invalid now, children included, only when one of the window's controls
    // changed since the last time: under Wine each call is a round trip to its server, and the
    // program asks for it every sampling tick.
    if (!changed_) {
        return;
    }
    changed_ = false;
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Window::add_tab_stop(int tab_index, HWND control, bool takes_focus) {
    const auto place =
        std::upper_bound(tab_stops_.begin(), tab_stops_.end(), tab_index,
                         [](int index, const TabStop& stop) { return index < stop.index; });
    tab_stops_.insert(place, TabStop{tab_index, control, takes_focus});
}

void Window::set_takes_focus(HWND control, bool takes_focus) {
    for (TabStop& stop : tab_stops_) {
        if (stop.control == control) {
            stop.takes_focus = takes_focus;
        }
    }
    if (!takes_focus) {
        if (GetFocus() == control) {
            SetFocus(hwnd_);
        }
        if (saved_focus_ == control) {
            saved_focus_ = nullptr;
        }
    }
}

void Window::move_focus(bool backwards) {
    const auto count = static_cast<std::ptrdiff_t>(tab_stops_.size());
    if (count == 0) {
        return;
    }
    const HWND focus = GetFocus();
    std::ptrdiff_t current = -1;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        if (tab_stops_[static_cast<std::size_t>(i)].control == focus) {
            current = i;
        }
    }
    if (current < 0) {
        current = backwards ? 0 : count - 1;
    }
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        const auto next = (current + (backwards ? count - step : step)) % count;
        const TabStop& stop = tab_stops_[static_cast<std::size_t>(next)];
        if (stop.takes_focus && IsWindowEnabled(stop.control) && IsWindowVisible(stop.control)) {
            SetFocus(stop.control);
            return;
        }
    }
}

void Window::focus_first() {
    // No control holds the focus when a window opens: a stray Enter presses nothing, and Tab
    // goes to the first control the user can see.
    SetFocus(hwnd_);
}

bool Window::owns_focus_target(HWND control) const {
    return control != nullptr && IsChild(hwnd_, control);
}

LRESULT CALLBACK Window::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    // The handlers called from here may destroy this window: nothing of it is used after them.
    return self->handle(message, wparam, lparam);
}

LRESULT Window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (events_.on_shell_callback(*this, message, lparam)) {
        return 0;
    }
    switch (message) {
        case WM_CLOSE:
            // The program decides what closing means; DefWindowProc would destroy the window.
            // A window without a close box (Alt+F4 still sends this) is not closed at all.
            if (close_box_) {
                events_.on_close_box(*this);
            }
            return 0;
        case WM_SIZE: {
            WindowState now = WindowState::normal;
            if (wparam == SIZE_MINIMIZED) {
                now = WindowState::minimized;
            } else if (wparam == SIZE_MAXIMIZED) {
                now = WindowState::maximized;
            } else if (wparam != SIZE_RESTORED) {
                break;
            }
            if (now != state_) {
                state_ = now;
                if (!applying_state_) {
                    events_.on_state_changed(*this, now);
                    return 0;
                }
            }
            break;
        }
        case WM_WINDOWPOSCHANGED: {
            // Quirk: these windows cannot be resized by the user, so only the program sizes
            // them, yet under Wine a window manager that lags behind a quick run of sizes (the
            // panel's slide) answers the earlier ones after the last, and Wine applies them:
            // the window was left at one of the slide's steps. Once such answers have stopped
            // for a moment the program's size is asked for again. (Not at once: the window
            // manager would still answer its older requests over it, and a size set while
            // Wine applies the window manager's is not passed on to it.)
            const auto* place = reinterpret_cast<const WINDOWPOS*>(lparam);
            if ((place->flags & SWP_NOSIZE) == 0 && applied_.cx > 0 &&
                (place->cx != applied_.cx || place->cy != applied_.cy)) {
                SetTimer(hwnd_, restore_size_timer, restore_size_delay_ms, nullptr);
            }
            break;
        }
        case WM_TIMER:
            if (wparam == restore_size_timer) {
                KillTimer(hwnd_, restore_size_timer);
                restore_size();
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            // A window the program gave no minimize box is never left minimized. It is minimized
            // and at once restored rather than refused: Wine maps an iconified window again only
            // on that change of state, and openbox then restores the owner with it.
            if ((wparam & 0xFFF0) == SC_MINIMIZE && !minimize_box_) {
                applying_state_ = true;
                DefWindowProcA(hwnd_, message, wparam, lparam);
                ShowWindow(hwnd_, SW_RESTORE);
                applying_state_ = false;
                return 0;
            }
            break;
        case WM_COMMAND:
            if (lparam != 0) {
                events_.on_command(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // Keeps each window's own focus across activations, as a dialog does; a newly shown
            // window starts with the focus on itself.
            if (LOWORD(wparam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (owns_focus_target(focus)) {
                    saved_focus_ = focus;
                }
            } else if (HIWORD(wparam) == 0) {
                if (owns_focus_target(saved_focus_)) {
                    SetFocus(saved_focus_);
                } else {
                    focus_first();
                }
                return 0;
            }
            break;
        case WM_QUERYENDSESSION:
            // Never hold up a logoff; the records are saved when it is confirmed.
            return TRUE;
        case WM_ENDSESSION:
            // The process may be ended as soon as this returns, so the program's unload runs
            // inside this message, synchronously.
            if (wparam != 0) {
                events_.on_end_session();
            }
            return 0;
        default:
            // The shell broadcasts "TaskbarCreated" to top-level windows when it (re)starts.
            if (taskbar_created_ != 0 && message == taskbar_created_) {
                events_.on_taskbar_created(hwnd_);
                return 0;
            }
            break;
    }
    return DefWindowProcA(hwnd_, message, wparam, lparam);
}

WindowId Win32Platform::create_window(const platform::WindowDesc& desc) {
    const WindowId id{next_window_++};
    HWND owner = nullptr;
    if (desc.border != platform::WindowBorder::none && !desc.in_taskbar) {
        if (Window* main = find_window(taskbar_window_)) {
            owner = main->hwnd();
        }
    }
    const bool window_colour = desc.border == platform::WindowBorder::none;
    WindowEvents& events = *this;
    auto window = std::make_unique<Window>(
        events, id, desc, window_classes_.get(desc.name, window_colour), owner, units_);
    if (window->hwnd() == nullptr) {
        end_with_failure("Could not create the window " + desc.name + ".");
    }
    window->set_icons(big_icon(desc.icon), small_icon(desc.icon));
    if (desc.in_taskbar && find_window(taskbar_window_) == nullptr) {
        taskbar_window_ = id;
    }
    windows_.push_back(std::move(window));
    return id;
}

void Win32Platform::destroy_window(WindowId window) {
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [window](const auto& entry) { return entry->id() == window; });
    if (found == windows_.end()) {
        return;
    }
    // Enable the windows a modal wait disabled before this one goes, so that activation
    // passes back to them rather than to another program's window.
    release_modal(window);
    timers_.destroy_owned_by(window);
    std::erase_if(controls_, [window](const auto& entry) { return entry.window == window; });
    // Taken out of the table before it is destroyed: destruction sends messages that may look
    // the window up.
    std::unique_ptr<Window> gone = std::move(*found);
    windows_.erase(found);
    gone.reset();
}

void Win32Platform::set_window_caption(WindowId window, std::string_view caption) {
    if (Window* target = find_window(window)) {
        target->set_caption(caption);
    }
}

void Win32Platform::set_window_bounds(WindowId window, const platform::Rect& bounds) {
    if (Window* target = find_window(window)) {
        target->set_bounds(bounds);
        target->note_change();
    }
}

void Win32Platform::set_window_visible(WindowId window, bool visible) {
    if (Window* target = find_window(window)) {
        target->set_visible(visible);
    }
}

void Win32Platform::set_window_state(WindowId window, platform::WindowState state) {
    if (Window* target = find_window(window)) {
        target->set_state(state);
    }
}

void Win32Platform::set_window_icon(WindowId window, IconId icon) {
    if (Window* target = find_window(window)) {
        target->set_icons(big_icon(icon), small_icon(icon));
    }
}

void Win32Platform::repaint(WindowId window, ControlId /*control*/) {
    // The whole window's invalid parts are painted: a moved control also uncovers its parent.
    // The control methods note each change to the window (Window::note_change).
    if (Window* target = find_window(window)) {
        target->paint_now();
    }
}

std::uint32_t Win32Platform::native_window_handle(WindowId window) {
    Window* target = find_window(window);
    return target != nullptr ? handle_value(target->hwnd()) : 0;
}

std::uint32_t Win32Platform::native_icon_handle(IconId icon) {
    // The tray shows small icons.
    return handle_value(small_icon(icon));
}

platform::FrameInsets Win32Platform::window_frame(WindowId id) {
    const Window* window = find_window(id);
    if (window == nullptr) {
        return {};
    }
    const RECT frame = window->frame();
    return {frame.left * units_.twips_per_pixel_x(), frame.top * units_.twips_per_pixel_y(),
            frame.right * units_.twips_per_pixel_x(), frame.bottom * units_.twips_per_pixel_y()};
}

platform::ScreenMetrics Win32Platform::screen() {
    return {GetSystemMetrics(SM_CXSCREEN) * units_.twips_per_pixel_x(),
            GetSystemMetrics(SM_CYSCREEN) * units_.twips_per_pixel_y(), units_.twips_per_pixel_x(),
            units_.twips_per_pixel_y()};
}

void Win32Platform::on_close_box(Window& window) {
    deliver(Event::close_box(window.id()));
}

void Win32Platform::on_state_changed(Window& window, platform::WindowState state) {
    deliver(Event::state_changed(window.id(), state));
}

}  // namespace tarnlow::win32
