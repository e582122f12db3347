// Simulated windows: what the program set, kept for the scenario to look at.
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

using platform::WindowId;

platform::WindowId SimPlatform::create_window(const platform::WindowDesc& desc) {
    const std::uint32_t id = next_id_++;
    Window& window = windows_[id];
    window.desc = desc;
    window.caption = desc.caption;
    window.bounds = desc.bounds;
    window.icon = desc.icon;
    return WindowId{id};
}

void SimPlatform::destroy_window(WindowId id) {
    const auto found = windows_.find(static_cast<std::uint32_t>(id));
    if (found == windows_.end()) {
        return;
    }
    for (const auto control : found->second.controls) {
        controls_.erase(static_cast<std::uint32_t>(control));
    }
    timers_.destroy_owned_by(id);
    windows_.erase(found);
}

void SimPlatform::set_window_caption(WindowId id, std::string_view caption) {
    if (Window* window = find_window(id)) {
        window->caption.assign(caption);
    }
}

void SimPlatform::set_window_bounds(WindowId id, const platform::Rect& bounds) {
    if (Window* window = find_window(id)) {
        window->bounds = bounds;
    }
}

void SimPlatform::set_window_visible(WindowId id, bool visible) {
    if (Window* window = find_window(id)) {
        window->visible = visible;
    }
}

void SimPlatform::set_window_state(WindowId id, platform::WindowState state) {
    if (Window* window = find_window(id)) {
        window->state = state;
    }
}

void SimPlatform::set_window_icon(WindowId id, platform::IconId icon) {
    if (Window* window = find_window(id)) {
        window->icon = icon;
    }
}

// Nothing is drawn here: the tests read the controls' state, never pixels.
void SimPlatform::repaint(WindowId, platform::ControlId) {}

std::uint32_t SimPlatform::native_window_handle(WindowId id) {
    // Handles that look like the system's and never collide with the program's own ids.
    return 0x00010000u + static_cast<std::uint32_t>(id);
}

std::uint32_t SimPlatform::native_icon_handle(platform::IconId icon) {
    return 0x00020000u + static_cast<std::uint32_t>(icon);
}

bool SimPlatform::takes_input(const Window& window, WindowId id) const {
    if (!window.visible) {
        return false;
    }
    if (!waits_.empty()) {
        const Wait& innermost_wait = waits_.back();
        if (innermost_wait.kind != Wait::Kind::modal) {
            return false;  // a message box or a menu holds all input
        }
        return innermost_wait.window == id;
    }
    return true;
}

platform::ScreenMetrics SimPlatform::screen() {
    return {screen_width_pixels * twips_per_pixel, screen_height_pixels * twips_per_pixel,
            twips_per_pixel, twips_per_pixel};
}

}  // namespace tarnlow::sim
