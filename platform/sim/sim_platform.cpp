// The headless platform's tables: its windows and controls by handle and by name.
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

SimPlatform::Window* SimPlatform::find_window(platform::WindowId id) {
    // Map entries don't move, so the pointer stays good while other windows come and go, until
    // this one is erased.
    const auto found = windows_.find(static_cast<std::uint32_t>(id));
    return found == windows_.end() ? nullptr : &found->second;
}

SimPlatform::Window* SimPlatform::find_window(const std::string& name) {
    // Ids are handed out in rising order and the map is sorted by id, so of two windows with the
    // same name the one created first is found.
    for (auto& [id, window] : windows_) {
        if (window.desc.name == name) {
            return &window;
        }
    }
    return nullptr;
}

const SimPlatform::Window* SimPlatform::find_window(const std::string& name) const {
    return const_cast<SimPlatform*>(this)->find_window(name);
}

const SimPlatform::Window* SimPlatform::find_window(platform::WindowId id) const {
    return const_cast<SimPlatform*>(this)->find_window(id);
}

platform::WindowId SimPlatform::id_of(const Window& window) const {
    for (const auto& [id, candidate] : windows_) {
        // Compares addresses, not contents: the argument must be the entry in windows_ itself,
        // since a copy of it would give none.
        if (&candidate == &window) {
            return platform::WindowId{id};
        }
    }
    return platform::WindowId::none;
}

const SimPlatform::Control* SimPlatform::find_control(platform::ControlId id) const {
    const auto found = controls_.find(static_cast<std::uint32_t>(id));
    return found == controls_.end() ? nullptr : &found->second;
}

}  // namespace tarnlow::sim
