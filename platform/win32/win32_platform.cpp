#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/resource.h"

namespace tarnlow::win32 {

namespace {

using platform::ControlId;
using platform::ControlKind;
using platform::Event;
using platform::IconId;
using platform::TimerId;
using platform::WindowId;

std::uint32_t handle_value(const void* handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// The entry of a table kept in order of its ids (ids only grow), or the table's end.
template <typename Table, typename Id>
auto find_entry(Table& table, Id id) {
    const auto place =
        std::lower_bound(table.begin(), table.end(), id,
                         [](const auto& entry, Id wanted) { return entry.id < wanted; });
    return place != table.end() && place->id == id ? place : table.end();
}

std::size_t icon_index(IconId icon) {
    return static_cast<std::size_t>(icon) < 3 ? static_cast<std::size_t>(icon) : 0;
}

HICON load_icon(HINSTANCE instance, int resource, int size_metric_x, int size_metric_y) {
    // Shared icons stay loaded for the life of the process and are never destroyed by hand.
    auto* icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(resource), IMAGE_ICON,
                                               GetSystemMetrics(size_metric_x),
                                               GetSystemMetrics(size_metric_y), LR_SHARED));
    // A build without icons of its own shows the system's application icon.
    return icon != nullptr ? icon : LoadIcon(nullptr, IDI_APPLICATION);
}

}  // namespace

Win32Platform::Win32Platform(HINSTANCE instance)
    : instance_(instance),
      window_classes_(instance),
      frame_class_(instance),
      timers_(instance,
              [this](TimerId timer, WindowId owner) { deliver(Event::tick(timer, owner)); }) {
    if (!timers_.ready()) {
        fail("Could not create the timers' window.");
    }
    constexpr std::array<int, 3> resources{TARNLOW_ICON_PROGRAM, TARNLOW_ICON_HOST,
                                           TARNLOW_ICON_SETUP};
    for (std::size_t i = 0; i < resources.size(); ++i) {
        big_icons_[i] = load_icon(instance, resources[i], SM_CXICON, SM_CYICON);
        small_icons_[i] = load_icon(instance, resources[i], SM_CXSMICON, SM_CYSMICON);
    }
}

Win32Platform::~Win32Platform() {
    ending_ = true;
    destroy_all();
}

void Win32Platform::set_event_sink(platform::EventSink* sink) {
    sink_ = sink;
}

// -- Windows -----------------------------------------------------------------------------------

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
        fail("Could not create the window " + desc.name + ".");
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

void Win32Platform::run_modal(WindowId window) {
    Window* target = find_window(window);
    if (target == nullptr) {
        return;
    }
    Modal modal{window, {}};
    for (const auto& other : windows_) {
        if (other->id() != window && IsWindowEnabled(other->hwnd()) != 0) {
            EnableWindow(other->hwnd(), FALSE);
            modal.disabled.push_back(other->id());
        }
    }
    modals_.push_back(std::move(modal));
    target->set_visible(true);
    // The modal loop: everything goes on (timers, the shell's callbacks, other windows'
    // painting) but the disabled windows take no input, until the window is destroyed.
    while (find_window(window) != nullptr) {
        MSG message{};
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT belongs to the outermost loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) {
            break;
        }
        dispatch(message);
    }
    release_modal(window);
}

void Win32Platform::release_modal(WindowId window) {
    for (auto modal = modals_.begin(); modal != modals_.end(); ++modal) {
        if (modal->window != window) {
            continue;
        }
        for (const WindowId disabled : modal->disabled) {
            if (Window* other = find_window(disabled)) {
                EnableWindow(other->hwnd(), TRUE);
            }
        }
        modals_.erase(modal);
        return;
    }
}

// -- Controls ----------------------------------------------------------------------------------

ControlId Win32Platform::create_control(WindowId window, const platform::ControlDesc& desc) {
    Window* target = find_window(window);
    if (target == nullptr) {
        return ControlId::none;
    }
    HWND parent = target->hwnd();
    if (Control* frame = find_control(desc.parent); frame != nullptr && frame->window == window) {
        parent = frame->hwnd;
    }
    const ControlId id{next_control_++};
    const ControlLook look{font_.get(), big_icon(desc.picture)};
    HWND hwnd = win32::create_control(parent, id, desc, units_, look, *this);
    if (hwnd == nullptr) {
        fail("Could not create the control " + desc.name + ".");
    }
    controls_.push_back(Control{id, window, desc.kind, hwnd});
    const bool focusable = desc.kind == ControlKind::button ||
                           desc.kind == ControlKind::check_box ||
                           desc.kind == ControlKind::list_box;
    if (focusable && desc.tab_index >= 0) {
        target->add_tab_stop(desc.tab_index, hwnd, desc.takes_focus);
    }
    if (parent == target->hwnd()) {
        target->fit_controls();
    }
    return id;
}

void Win32Platform::set_control_caption(ControlId control, std::string_view caption) {
    if (Control* target = find_control(control)) {
        set_control_text(target->hwnd, caption);
    }
}

void Win32Platform::set_control_bounds(ControlId control, const platform::Rect& bounds) {
    if (Control* target = find_control(control)) {
        win32::set_control_bounds(target->hwnd, bounds, units_);
        // A control inside a frame is clipped by its frame; only the window's own controls
        // decide the window's size.
        if (Window* window = find_window(target->window);
            window != nullptr && GetParent(target->hwnd) == window->hwnd()) {
            window->fit_controls();
        }
    }
}

void Win32Platform::set_check_value(ControlId control, int value) {
    if (Control* target = find_control(control);
        target != nullptr && target->kind == ControlKind::check_box) {
        set_check(target->hwnd, value);
    }
}

void Win32Platform::append_list_line(ControlId control, std::string_view line) {
    if (Control* target = find_control(control);
        target != nullptr && target->kind == ControlKind::list_box) {
        append_line(target->hwnd, line);
    }
}

void Win32Platform::set_control_takes_focus(ControlId control, bool takes_focus) {
    if (Control* target = find_control(control)) {
        if (Window* window = find_window(target->window)) {
            window->set_takes_focus(target->hwnd, takes_focus);
        }
    }
}

double Win32Platform::text_width(ControlKind kind, std::string_view text) {
    HDC screen = GetDC(nullptr);
    const HGDIOBJ old_font = SelectObject(screen, font_.get());
    SIZE extent{0, 0};
    GetTextExtentPoint32A(screen, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, old_font);
    ReleaseDC(nullptr, screen);
    // The parts each control draws beside its text, in pixels: a check box's box and the gap
    // after it, a frame's caption inset and gaps (see paint_frame), a button's edges. Four
    // pixels more for the rounding of twips to pixels.
    int parts = 4;
    if (kind == ControlKind::check_box) {
        parts += GetSystemMetrics(SM_CXMENUCHECK) + 4;
    } else if (kind == ControlKind::frame) {
        parts += 2 * (8 + 2);
    } else if (kind == ControlKind::button) {
        parts += 2 * (GetSystemMetrics(SM_CXEDGE) + 3);
    }
    return (extent.cx + parts) * units_.twips_per_pixel_x();
}

// -- Timers ------------------------------------------------------------------------------------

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

// -- The event loop ----------------------------------------------------------------------------

int Win32Platform::run() {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            return static_cast<int>(message.wParam);
        }
        if (got == -1) {
            return 1;
        }
        dispatch(message);
    }
}

void Win32Platform::yield() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

void Win32Platform::end_program() {
    // No handler runs any more; the windows and the icon go at once, then the process.
    ending_ = true;
    tray_.remove();
    modals_.clear();
    destroy_all();
    ExitProcess(0);
}

void Win32Platform::destroy_all() {
    timers_.clear();
    controls_.clear();
    // Out of the table first: destroying a window sends messages that may look windows up.
    std::vector<std::unique_ptr<Window>> gone = std::move(windows_);
    windows_.clear();
    gone.clear();
}

void Win32Platform::dispatch(MSG& message) {
    if (message.message == WM_KEYDOWN && handle_dialog_key(message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

bool Win32Platform::handle_dialog_key(const MSG& message) {
    // The program's own focus order, not the z-order the dialog manager would follow: the
    // windows stack their controls in one order and tab through them in another.
    if (message.wParam >= VK_F1 && message.wParam <= VK_F12) {
        // Function keys are the logic's (F10 arrives as a system key and opens no menu here).
        Window* window = find_window(GetAncestor(message.hwnd, GA_ROOT));
        if (window == nullptr || (message.lParam & (1 << 30)) != 0) {
            return window != nullptr;  // a key held down repeats: pressed once
        }
        deliver(Event::function_key(window->id(), static_cast<int>(message.wParam - VK_F1) + 1));
        return true;
    }
    if (message.wParam != VK_TAB && message.wParam != VK_RETURN) {
        return false;
    }
    Window* window = find_window(GetAncestor(message.hwnd, GA_ROOT));
    if (window == nullptr) {
        return false;
    }
    if (message.wParam == VK_TAB) {
        window->move_focus(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    // There are no default buttons: Enter presses the push button that has the focus.
    if (Control* control = find_control(message.hwnd);
        control != nullptr && control->kind == ControlKind::button) {
        on_command(message.hwnd, BN_CLICKED);
        return true;
    }
    return false;
}

// -- Dialog services ---------------------------------------------------------------------------

void Win32Platform::message_box(std::string_view text, std::string_view title, int style) {
    // Owned by the program's active window, if it has one in front.
    show_message_box(GetActiveWindow(), text, title, style);
}

int Win32Platform::popup_menu(WindowId owner, const std::vector<std::string>& captions) {
    Window* target = find_window(owner);
    return target != nullptr ? show_popup_menu(target->hwnd(), captions) : -1;
}

// -- System ------------------------------------------------------------------------------------

platform::ScreenMetrics Win32Platform::screen() {
    return {GetSystemMetrics(SM_CXSCREEN) * units_.twips_per_pixel_x(),
            GetSystemMetrics(SM_CYSCREEN) * units_.twips_per_pixel_y(), units_.twips_per_pixel_x(),
            units_.twips_per_pixel_y()};
}

platform::MemoryStatus Win32Platform::memory_status() {
    return memory_.read();
}

void Win32Platform::shell_notify_icon(platform::ShellMessage message,
                                      const platform::ShellRecord& record) {
    tray_.notify(message, record);
}

bool Win32Platform::has_notification_area() {
    return tray_.has_notification_area();
}

std::string Win32Platform::replace_file(const std::string& name, std::string_view contents) {
    return win32::replace_file(name, contents);
}

platform::FileRead Win32Platform::read_file(const std::string& name, std::size_t limit) {
    return win32::read_file(name, limit);
}

platform::SetAside Win32Platform::set_file_aside(const std::string& name,
                                                 const std::string& aside) {
    return win32::set_file_aside(name, aside);
}

bool Win32Platform::hold_file(const std::string& name) {
    return settings_hold_.hold(name);
}

// -- Native events -----------------------------------------------------------------------------

void Win32Platform::deliver(const Event& event) {
    if (ending_ || sink_ == nullptr) {
        return;
    }
    // Nothing may unwind through the system's frames that called the window procedure.
    try {
        sink_->on_event(event);
    } catch (const std::exception& error) {
        fail(error.what());
    }
}

void Win32Platform::fail(const std::string& what) {
    ending_ = true;
    tray_.remove();
    MessageBoxA(nullptr, what.c_str(), "Tarnlow", MB_ICONERROR | MB_OK | MB_TASKMODAL);
    ExitProcess(1);
}

void Win32Platform::on_close_box(Window& window) {
    deliver(Event::close_box(window.id()));
}

void Win32Platform::on_state_changed(Window& window, platform::WindowState state) {
    deliver(Event::state_changed(window.id(), state));
}

bool Win32Platform::on_shell_callback(Window& window, UINT message, LPARAM lparam) {
    // The program's callback message is WM_MOUSEMOVE itself, so the record decides: what
    // reaches the record's window as its callback message is the shell's, with the mouse code
    // in lParam's low word (the first record form).
    if (!tray_.is_callback(window.hwnd(), message)) {
        return false;
    }
    deliver(Event::shell_callback(window.id(), static_cast<platform::MouseCode>(LOWORD(lparam))));
    return true;
}

void Win32Platform::on_command(HWND hwnd, UINT code) {
    const ControlId id{static_cast<std::uint32_t>(GetDlgCtrlID(hwnd))};
    const Control* found = find_control(id);
    if (found == nullptr || found->hwnd != hwnd || code != BN_CLICKED) {
        // Labels' STN_CLICKED (the same code) is swallowed below; nothing else is reported.
        return;
    }
    // A check box does not turn itself over (BS_CHECKBOX): the program answers the click.
    if (found->kind == ControlKind::button || found->kind == ControlKind::check_box) {
        deliver(Event::click(found->window, id));
    }
}

void Win32Platform::on_frame_click(HWND frame) {
    Control* control = find_control(frame);
    if (control == nullptr) {
        return;
    }
    deliver(
        Event::click(control->window, ControlId{static_cast<std::uint32_t>(GetDlgCtrlID(frame))}));
}

void Win32Platform::on_end_session() {
    // Every top-level window is told; the program's unload runs once.
    if (session_ended_) {
        return;
    }
    session_ended_ = true;
    deliver(Event::end_session());
}

void Win32Platform::on_taskbar_created(HWND receiver) {
    tray_.on_taskbar_created(receiver);
}

// -- Look-ups ----------------------------------------------------------------------------------

Window* Win32Platform::find_window(WindowId window) {
    for (const auto& entry : windows_) {
        if (entry->id() == window) {
            return entry.get();
        }
    }
    return nullptr;
}

Window* Win32Platform::find_window(HWND hwnd) {
    for (const auto& window : windows_) {
        if (window->hwnd() == hwnd) {
            return window.get();
        }
    }
    return nullptr;
}

Win32Platform::Control* Win32Platform::find_control(ControlId control) {
    const auto found = find_entry(controls_, control);
    return found != controls_.end() ? &*found : nullptr;
}

Win32Platform::Control* Win32Platform::find_control(HWND hwnd) {
    if (hwnd == nullptr) {
        return nullptr;
    }
    Control* control = find_control(ControlId{static_cast<std::uint32_t>(GetDlgCtrlID(hwnd))});
    return control != nullptr && control->hwnd == hwnd ? control : nullptr;
}

HICON Win32Platform::big_icon(IconId icon) const {
    return big_icons_[icon_index(icon)];
}

HICON Win32Platform::small_icon(IconId icon) const {
    return small_icons_[icon_index(icon)];
}

}  // namespace tarnlow::win32
