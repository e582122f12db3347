// Simulated controls, and the hit test that decides whether the user can click one at all.
#include <algorithm>

#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

using platform::ControlId;
using platform::Rect;

// Registers a control under a fresh id and appends it to its window's list. Caption and bounds are
// copied out of the description into live fields, so later caption and bounds changes leave desc
// as it was created. For an unknown window it returns none before an id is used up.
platform::ControlId SimPlatform::create_control(platform::WindowId window,
                                                const platform::ControlDesc& desc) {
    Window* owner = find_window(window);
    if (owner == nullptr) {
        return ControlId::none;
    }
    const std::uint32_t id = next_id_++;
    Control& control = controls_[id];
    control.desc = desc;
    control.window = window;
    control.caption = desc.caption;
    control.bounds = desc.bounds;
    // The order of this list matters: shows_surface takes a control created later to lie in front
    // of earlier ones with the same parent.
    owner->controls.push_back(ControlId{id});
    return ControlId{id};
}

// Like the other setters below, does nothing when the id names no control.
void SimPlatform::set_control_caption(ControlId id, std::string_view caption) {
    if (const auto found = controls_.find(static_cast<std::uint32_t>(id));
        found != controls_.end()) {
        found->second.caption.assign(caption);
    }
}

// The bounds are relative to the parent frame. Nothing is stored for the children, because
// absolute_bounds adds up the chain on each call, so they move along with a frame.
void SimPlatform::set_control_bounds(ControlId id, const Rect& bounds) {
    if (const auto found = controls_.find(static_cast<std::uint32_t>(id));
        found != controls_.end()) {
        found->second.bounds = bounds;
    }
}

void SimPlatform::set_check_value(ControlId id, int value) {
    if (const auto found = controls_.find(static_cast<std::uint32_t>(id));
        found != controls_.end()) {
        found->second.value = value;
    }
}

void SimPlatform::append_list_line(ControlId id, std::string_view line) {
    if (const auto found = controls_.find(static_cast<std::uint32_t>(id));
        found != controls_.end()) {
        found->second.lines.emplace_back(line);
    }
}

// Written into desc itself, since this flag, like covered, has no separate live copy as the
// caption and bounds have.
void SimPlatform::set_control_takes_focus(ControlId id, bool takes_focus) {
    if (const auto found = controls_.find(static_cast<std::uint32_t>(id));
        found != controls_.end()) {
        found->second.desc.takes_focus = takes_focus;
    }
}

void SimPlatform::set_control_covered(ControlId id, bool covered) {
    if (const auto found = controls_.find(static_cast<std::uint32_t>(id));
        found != controls_.end()) {
        found->second.desc.covered = covered;
    }
}

double SimPlatform::text_width(platform::ControlKind kind, std::string_view text) {
    // A check box's box and a frame's caption inset are four characters wide, a button's edges
    // two.
    double parts = 0;
    if (kind == platform::ControlKind::check_box || kind == platform::ControlKind::frame) {
        parts = 4;
    } else if (kind == platform::ControlKind::button) {
        parts = 2;
    }
    // Counts bytes, not characters, so a multi-byte character is as wide as its bytes. "OK" on a
    // button is (2 + 2) * character_twips_.
    return (static_cast<double>(text.size()) + parts) * character_twips_;
}

namespace {

// Rectangles that do not overlap give a width or height of 0, never a negative one; shows_surface
// relies on this to spot a control clipped away entirely.
Rect intersect(const Rect& a, const Rect& b) {
    const double left = std::max(a.left, b.left);
    const double top = std::max(a.top, b.top);
    const double right = std::min(a.left + a.width, b.left + b.width);
    const double bottom = std::min(a.top + a.height, b.top + b.height);
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

// Edges count as outside, so rectangles that merely touch do not cover each other.
bool contains(const Rect& r, double x, double y) {
    return x > r.left && x < r.left + r.width && y > r.top && y < r.top + r.height;
}

}  // namespace

Rect SimPlatform::absolute_bounds(const Control& control) const {
    // Place in the window's client area, then clipped to every frame it sits in.
    const auto unclipped = [this](const Control& c) {
        Rect r = c.bounds;
        // Each parent's bounds are relative to its own parent, so the offsets add up until the
        // chain ends at a parent that is not found.
        for (const Control* p = find_control(c.desc.parent); p != nullptr;
             p = find_control(p->desc.parent)) {
            r.left += p->bounds.left;
            r.top += p->bounds.top;
        }
        return r;
    };
    Rect bounds = unclipped(control);
    // A control at left 100, width 500, in a top-level frame at left 200, width 400, spans 300 to
    // 800 unclipped and 300 to 600 after clipping.
    for (const Control* p = find_control(control.desc.parent); p != nullptr;
         p = find_control(p->desc.parent)) {
        bounds = intersect(bounds, unclipped(*p));
    }
    return bounds;
}

// Works from geometry and creation order alone; the covered flag in desc is not consulted. An
// unknown control, or one whose window is gone, shows nothing.
bool SimPlatform::shows_surface(ControlId id) const {
    const Control* target = find_control(id);
    const Window* owner = target != nullptr ? find_window(target->window) : nullptr;
    if (owner == nullptr) {
        return false;
    }
    const Rect area = absolute_bounds(*target);
    if (area.width <= 0 || area.height <= 0) {
        return false;
    }
    // What covers it: its own children, and whatever lies in front of it or of its frames.
    std::vector<Rect> covers;
    const auto& order = owner->controls;
    for (const ControlId other_id : order) {
        const Control* other = find_control(other_id);
        if (other != nullptr && other->desc.parent == id) {
            covers.push_back(absolute_bounds(*other));
        }
    }
    // Climbs from the control through its frames. At each level the later siblings are in front,
    // so something lying over an enclosing frame hides the control as well.
    for (ControlId layer = id; layer != ControlId::none;) {
        const Control* current = find_control(layer);
        const auto position = std::find(order.begin(), order.end(), layer);
        for (auto later = position + 1; later < order.end(); ++later) {
            const Control* other = find_control(*later);
            if (other != nullptr && other->desc.parent == current->desc.parent) {
                covers.push_back(absolute_bounds(*other));
            }
        }
        layer = current->desc.parent;
    }
    // The area shows if the middle of any cell between the rectangles' edges is uncovered.
    std::vector<double> xs{area.left, area.left + area.width};
    std::vector<double> ys{area.top, area.top + area.height};
    for (const Rect& cover : covers) {
        xs.push_back(cover.left);
        xs.push_back(cover.left + cover.width);
        ys.push_back(cover.top);
        ys.push_back(cover.top + cover.height);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const double x = (xs[i] + xs[i + 1]) / 2;
            const double y = (ys[j] + ys[j + 1]) / 2;
            // Skips empty cells, which come from edges that coincide, and cells outside the area,
            // which come from covers reaching beyond it.
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1] || !contains(area, x, y)) {
                continue;
            }
            const bool covered = std::any_of(covers.begin(), covers.end(), [&](const Rect& cover) {
                return contains(cover, x, y);
            });
            if (!covered) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace tarnlow::sim
