// The simulated user: the scenario's clicks, keys and window-manager actions, each checked
// against what a person could reach at that moment, and turned into the events they cause.
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

using platform::Event;
using platform::WindowId;

bool SimPlatform::click(const std::string& window_name, const std::string& control_name) {
    Window* target = find_window(window_name);
    if (target == nullptr) {
        return false;
    }
    const WindowId window = id_of(*target);
    // A minimized window shows only its taskbar button: none of its controls can be clicked.
    if (!takes_input(*target, window) || target->state == platform::WindowState::minimized) {
        return false;
    }
    for (const auto id : target->controls) {
        Control& control = controls_.at(static_cast<std::uint32_t>(id));
        if (control.desc.name != control_name) {
            continue;
        }
        if (!shows_surface(id)) {
            return false;  // covered: the user cannot reach it
        }
        deliver(Event::click(window, id));
        return true;
    }
    return false;
}

bool SimPlatform::press_close_box(const std::string& window_name) {
    Window* target = find_window(window_name);
    if (target == nullptr || !target->desc.close_box ||
        target->desc.border == platform::WindowBorder::none ||
        !takes_input(*target, id_of(*target))) {
        return false;
    }
    deliver(Event::close_box(id_of(*target)));
    return true;
}

bool SimPlatform::press_function_key(const std::string& window_name, int number) {
    Window* target = find_window(window_name);
    if (target == nullptr || !target->visible || !takes_input(*target, id_of(*target))) {
        return false;
    }
    deliver(Event::function_key(id_of(*target), number));
    return true;
}

bool SimPlatform::change_state(const std::string& window_name, platform::WindowState state) {
    Window* target = find_window(window_name);
    if (target == nullptr || !takes_input(*target, id_of(*target))) {
        return false;
    }
    if (state == platform::WindowState::minimized
            ? !target->desc.minimize_box || target->state == state
            // Only a minimized window with a taskbar button can be restored from the taskbar.
            : !target->desc.in_taskbar || target->state != platform::WindowState::minimized) {
        return false;
    }
    target->state = state;
    deliver(Event::state_changed(id_of(*target), state));
    return true;
}

bool SimPlatform::minimize(const std::string& window_name) {
    return change_state(window_name, platform::WindowState::minimized);
}

bool SimPlatform::restore(const std::string& window_name) {
    return change_state(window_name, platform::WindowState::normal);
}

}  // namespace tarnlow::sim
