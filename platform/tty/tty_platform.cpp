#include "platform/tty/tty_platform.h"

#include <algorithm>

#include "platform/posix/atomic_file.h"

namespace tarnlow::tty {

using platform::ControlId;
using platform::TimerId;
using platform::WindowId;

TtyPlatform::TtyPlatform() = default;

TtyPlatform::~TtyPlatform() = default;

void TtyPlatform::set_event_sink(platform::EventSink* sink) {
    sink_ = sink;
}

void TtyPlatform::changed_if_visible(WindowId id) {
    const Window* window = scene_.window(id);
    if (window != nullptr && window->visible) {
        changed();
    }
}

// -- Windows --------------------------------------------------------------------------------

WindowId TtyPlatform::create_window(const platform::WindowDesc& desc) {
    const WindowId id{++last_window_id_};
    scene_.add_window(id, desc);
    return id;
}

void TtyPlatform::destroy_window(WindowId id) {
    if (scene_.window(id) == nullptr) {
        return;
    }
    changed_if_visible(id);
    // The shell drops the icons of a window that is gone.
    if (tray_.remove_window(native_window_handle(id))) {
        changed();
    }
    timers_.destroy_owned_by(id);
    scene_.remove_window(id);
}

void TtyPlatform::set_window_caption(WindowId id, std::string_view caption) {
    Window* window = scene_.window(id);
    if (window != nullptr && window->caption != caption) {
        window->caption = caption;
        changed_if_visible(id);
    }
}

void TtyPlatform::set_window_bounds(WindowId id, const platform::Rect& bounds) {
    Window* window = scene_.window(id);
    if (window == nullptr) {
        return;
    }
    const platform::Rect& old = window->bounds;
    if (old.left != bounds.left || old.top != bounds.top || old.width != bounds.width ||
        old.height != bounds.height) {
        window->bounds = bounds;
        changed_if_visible(id);
    }
}

void TtyPlatform::set_window_visible(WindowId id, bool visible) {
    Window* window = scene_.window(id);
    if (window == nullptr || window->visible == visible) {
        return;
    }
    window->visible = visible;
    if (visible) {
        scene_.raise(id);  // a window shown comes to the front, as on a desktop
    }
    changed();
}

void TtyPlatform::set_window_state(WindowId id, platform::WindowState state) {
    Window* window = scene_.window(id);
    if (window != nullptr && window->state != state) {
        window->state = state;
        changed_if_visible(id);
    }
}

void TtyPlatform::set_window_icon(WindowId id, platform::IconId icon) {
    if (Window* window = scene_.window(id)) {
        window->icon = icon;  // the terminal draws no window icons
    }
}

void TtyPlatform::repaint(WindowId, ControlId) {
    show_screen();
}

std::uint32_t TtyPlatform::native_window_handle(WindowId id) {
    return static_cast<std::uint32_t>(id);
}

std::uint32_t TtyPlatform::native_icon_handle(platform::IconId icon) {
    return 0x100u + static_cast<std::uint32_t>(icon);
}

// -- Controls -------------------------------------------------------------------------------

ControlId TtyPlatform::create_control(WindowId window, const platform::ControlDesc& desc) {
    const ControlId id{last_control_id_ + 1};
    if (scene_.add_control(id, window, desc) == nullptr) {
        return ControlId::none;
    }
    ++last_control_id_;
    changed_if_visible(window);
    return id;
}

void TtyPlatform::set_control_caption(ControlId id, std::string_view caption) {
    Control* control = scene_.control(id);
    if (control != nullptr && control->desc.caption != caption) {
        control->desc.caption = caption;
        changed_if_visible(control->window);
    }
}

void TtyPlatform::set_control_bounds(ControlId id, const platform::Rect& bounds) {
    Control* control = scene_.control(id);
    if (control == nullptr) {
        return;
    }
    const platform::Rect& old = control->desc.bounds;
    if (old.left != bounds.left || old.top != bounds.top || old.width != bounds.width ||
        old.height != bounds.height) {
        control->desc.bounds = bounds;
        changed_if_visible(control->window);
    }
}

void TtyPlatform::set_check_value(ControlId id, int value) {
    Control* control = scene_.control(id);
    if (control != nullptr && control->check_value != value) {
        control->check_value = value;
        changed_if_visible(control->window);
    }
}

void TtyPlatform::append_list_line(ControlId id, std::string_view line) {
    if (Control* control = scene_.control(id)) {
        control->lines.emplace_back(line);
        changed_if_visible(control->window);
    }
}

void TtyPlatform::set_control_takes_focus(ControlId id, bool takes) {
    if (Control* control = scene_.control(id)) {
        control->desc.takes_focus = takes;
        if (!takes) {
            if (Window* window = scene_.window(control->window);
                window != nullptr && window->focus == id) {
                window->focus = ControlId::none;
            }
        }
        changed_if_visible(control->window);
    }
}

double TtyPlatform::text_width(platform::ControlKind kind, std::string_view text) {
    // One column a character; what each control draws beside its text (see controls.cpp): a
    // button's "[ " and " ]", a check box's "[X] ", a frame's two corners.
    int parts = 0;
    if (kind == platform::ControlKind::button || kind == platform::ControlKind::check_box) {
        parts = 4;
    } else if (kind == platform::ControlKind::frame) {
        parts = 2;
    }
    const auto plain = static_cast<int>(plain_caption(text).size());
    return (plain + parts) * twips_per_column;
}

// -- Timers ---------------------------------------------------------------------------------

TimerId TtyPlatform::create_timer(WindowId owner, int interval_ms) {
    const TimerId id{++last_timer_id_};
    timers_.create(id, owner, interval_ms);
    return id;
}

void TtyPlatform::destroy_timer(TimerId timer) {
    timers_.destroy(timer);
}

void TtyPlatform::set_timer_asleep(TimerId timer, bool asleep) {
    timers_.set_asleep(timer, asleep);
}

// -- System ---------------------------------------------------------------------------------

platform::ScreenMetrics TtyPlatform::screen() {
    const CellRect area = desktop();
    return platform::ScreenMetrics{area.width * twips_per_column, area.height * twips_per_row,
                                   twips_per_pixel, twips_per_pixel};
}

void TtyPlatform::shell_notify_icon(platform::ShellMessage message,
                                    const platform::ShellRecord& record) {
    if (tray_.notify(message, record)) {
        changed();
    }
}

std::string TtyPlatform::replace_file(const std::string& name, std::string_view contents) {
    return posix::replace_file(name, contents);
}

platform::FileRead TtyPlatform::read_file(const std::string& name, std::size_t limit) {
    return posix::read_file(name, limit);
}

platform::SetAside TtyPlatform::set_file_aside(const std::string& name, const std::string& aside) {
    return posix::set_file_aside(name, aside);
}

bool TtyPlatform::hold_file(const std::string& name) {
    return settings_hold_.hold(name);
}

CellRect TtyPlatform::desktop() const {
    // Everything above the bottom line, which is the taskbar.
    return CellRect{0, 0, terminal_.columns(), std::max(0, terminal_.lines() - 1)};
}

Window* TtyPlatform::input_window() {
    if (!modal_stack_.empty()) {
        Window* modal = scene_.window(modal_stack_.back());
        return modal != nullptr && scene_.shown(*modal) ? modal : nullptr;
    }
    const auto& order = scene_.z_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Window* window = scene_.window(*it);
        if (window != nullptr && scene_.shown(*window) && window->bordered()) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace tarnlow::tty
