#include "platform/tty/window.h"
#include "platform/tty/tty_platform.h"

#include <algorithm>
#include <functional>

namespace tarnlow::tty {

using platform::ControlId;
using platform::WindowId;

Window& Scene::add_window(WindowId id, const platform::WindowDesc& desc) {
    Window& window = windows_[id];
    window.id = id;
    window.desc = desc;
    window.caption = desc.caption;
    window.bounds = desc.bounds;
    window.icon = desc.icon;
    z_order_.push_back(id);
    return window;
}

void Scene::remove_window(WindowId id) {
    std::erase_if(controls_, [id](const auto& entry) { return entry.second.window == id; });
    windows_.erase(id);
    std::erase(z_order_, id);
}

Control* Scene::add_control(ControlId id, WindowId window_id, const platform::ControlDesc& desc) {
    Window* owner = find_window(window_id);
    if (owner == nullptr) {
        return nullptr;
    }
    Control* parent = nullptr;
    if (desc.parent != ControlId::none) {
        parent = find_control(desc.parent);
        if (parent == nullptr || parent->window != window_id) {
            return nullptr;
        }
    }
    Control& added = controls_[id];
    added.id = id;
    added.window = window_id;
    added.desc = desc;
    (parent != nullptr ? parent->children : owner->roots).push_back(id);
    return &added;
}

Window* Scene::find_window(WindowId id) {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

const Window* Scene::find_window(WindowId id) const {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

Control* Scene::find_control(ControlId id) {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

const Control* Scene::find_control(ControlId id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

void Scene::raise(WindowId id) {
    const auto found = std::find(z_order_.begin(), z_order_.end(), id);
    if (found != z_order_.end()) {
        z_order_.erase(found);
        z_order_.push_back(id);
    }
}

bool Scene::shown(const Window& window) const {
    return window.visible && window.state != platform::WindowState::minimized;
}

WindowCells Scene::cells(const Window& window, const CellRect& desktop) const {
    if (window.state == platform::WindowState::maximized) {
        return maximized_cells(desktop, window.bordered());
    }
    const WindowCells area = window_cells(window.bounds, window.bordered());
    if (!window.bordered()) {
        return fitted(area, desktop);
    }
    int rows = 0;
    for (ControlId id : window.roots) {
        if (const Control* root = find_control(id)) {
            rows = std::max(rows, control_cells(root->desc.bounds).bottom());
        }
    }
    return fitted(holding_rows(area, rows), desktop);
}

TitleLayout Scene::title_layout(const Window& window, const CellRect& desktop) const {
    TitleLayout layout;
    if (!window.bordered()) {
        return layout;
    }
    const CellRect box = cells(window, desktop).box;
    constexpr int box_width = 5;   // "F8[_]", "F4[X]"
    int column = box.right() - 1;  // the corner
    if (window.desc.close_box) {
        column -= box_width;
        layout.close = {column, box.top, box_width, 1};
        column -= 1;
    }
    if (window.desc.minimize_box) {
        column -= box_width;
        layout.minimize = {column, box.top, box_width, 1};
        column -= 1;
    }
    layout.caption = {box.left + 2, box.top, std::max(0, column - (box.left + 2)), 1};
    return layout;
}

void Scene::place(const Control& control, double left, double top, const CellRect& origin,
                  const CellRect& clip, std::vector<PlacedControl>& out) const {
    const platform::Rect& bounds = control.desc.bounds;
    const double own_left = left + bounds.left;
    const double own_top = top + bounds.top;
    const CellRect own =
        control_cells(platform::Rect{own_left, own_top, bounds.width, bounds.height})
            .moved(origin.left, origin.top);
    const CellRect own_clip = intersect(clip, own);
    out.push_back(PlacedControl{control.id, own, own_clip});
    // A frame's children are measured from its corner and kept inside its border.
    const CellRect inner_clip = control.desc.kind == platform::ControlKind::frame
                                    ? intersect(own_clip, own.inset(1))
                                    : own_clip;
    for (ControlId child_id : control.children) {
        if (const Control* child = find_control(child_id)) {
            place(*child, own_left, own_top, origin, inner_clip, out);
        }
    }
}

std::vector<PlacedControl> Scene::placed_controls(const Window& window,
                                                  const CellRect& desktop) const {
    std::vector<PlacedControl> placed;
    const CellRect client = cells(window, desktop).client;
    const CellRect clip = intersect(client, desktop);
    for (ControlId id : window.roots) {
        if (const Control* root = find_control(id)) {
            place(*root, 0, 0, client, clip, placed);
        }
    }
    return placed;
}

WindowId Scene::window_at(const CellRect& desktop, int column, int row) const {
    for (auto it = z_order_.rbegin(); it != z_order_.rend(); ++it) {
        const Window* candidate = find_window(*it);
        if (candidate != nullptr && shown(*candidate) &&
            intersect(cells(*candidate, desktop).box, desktop).contains(column, row)) {
            return candidate->id;
        }
    }
    return WindowId::none;
}

WindowPart Scene::part_at(const Window& window, const CellRect& desktop, int column,
                          int row) const {
    const WindowCells area = cells(window, desktop);
    if (!area.box.contains(column, row)) {
        return WindowPart::none;
    }
    if (area.client.contains(column, row)) {
        return WindowPart::client;
    }
    const TitleLayout title = title_layout(window, desktop);
    if (title.minimize.contains(column, row)) {
        return WindowPart::minimize_box;
    }
    if (title.close.contains(column, row)) {
        return WindowPart::close_box;
    }
    return row == area.box.top ? WindowPart::title : WindowPart::border;
}

ControlId Scene::control_at(const Window& window, const CellRect& desktop, int column,
                            int row) const {
    const auto placed = placed_controls(window, desktop);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->clip.contains(column, row)) {
            return it->id;
        }
    }
    return ControlId::none;
}

bool Scene::uncovered(const Window& window, const CellRect& desktop, ControlId id) const {
    const auto placed = placed_controls(window, desktop);
    const auto target = std::find_if(placed.begin(), placed.end(),
                                     [id](const PlacedControl& p) { return p.id == id; });
    if (target == placed.end()) {
        return false;
    }
    const CellRect& clip = target->clip;
    for (int row = clip.top; row < clip.bottom(); ++row) {
        for (int column = clip.left; column < clip.right(); ++column) {
            const bool covered = std::any_of(
                std::next(target), placed.end(),
                [&](const PlacedControl& above) { return above.clip.contains(column, row); });
            if (!covered) {
                return true;
            }
        }
    }
    return false;
}

std::vector<ControlId> Scene::tab_order(const Window& window) const {
    std::vector<const Control*> stops;
    const std::function<void(ControlId)> collect = [&](ControlId id) {
        const Control* item = find_control(id);
        if (item == nullptr) {
            return;
        }
        if (takes_focus(*item)) {
            stops.push_back(item);
        }
        for (ControlId child : item->children) {
            collect(child);
        }
    };
    for (ControlId id : window.roots) {
        collect(id);
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Control* a, const Control* b) {
        return a->desc.tab_index < b->desc.tab_index;
    });
    std::vector<ControlId> order;
    order.reserve(stops.size());
    for (const Control* stop : stops) {
        order.push_back(stop->id);
    }
    return order;
}

ControlId Scene::focus(const Window& window) const {
    const Control* focused = find_control(window.focus);
    if (focused != nullptr && focused->window == window.id && takes_focus(*focused)) {
        return window.focus;
    }
    // No control holds the focus until the user moves it: a stray Enter presses nothing.
    return ControlId::none;
}

void draw_window(const Canvas& desktop_canvas, const Scene& scene, const Window& window,
                 const CellRect& desktop, bool active) {
    const WindowCells area = scene.cells(window, desktop);
    const Canvas canvas = desktop_canvas.clipped(area.box);
    canvas.fill(area.box);
    if (window.bordered()) {
        canvas.frame(area.box, active ? attr_bold : attr_normal);
        const TitleLayout title = scene.title_layout(window, desktop);
        if (!title.caption.empty()) {
            canvas.clipped(title.caption)
                .text(title.caption.left, title.caption.top, " " + window.caption + " ",
                      active ? attr_reverse : attr_normal);
        }
        if (!title.minimize.empty()) {
            canvas.text(title.minimize.left, title.minimize.top, "F8[_]");
        }
        if (!title.close.empty()) {
            canvas.text(title.close.left, title.close.top, "F4[X]");
        }
    }
    const ControlId focused = active ? scene.focus(window) : ControlId::none;
    for (const PlacedControl& placed : scene.placed_controls(window, desktop)) {
        if (const Control* item = scene.find_control(placed.id)) {
            draw_control(desktop_canvas.clipped(placed.clip), *item, placed.cells,
                         placed.id == focused);
        }
    }
}

WindowId TtyPlatform::create_window(const platform::WindowDesc& desc) {
    const WindowId id{++last_window_id_};
    scene_.add_window(id, desc);
    return id;
}

void TtyPlatform::destroy_window(WindowId id) {
    if (scene_.find_window(id) == nullptr) {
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
    Window* window = scene_.find_window(id);
    if (window != nullptr && window->caption != caption) {
        window->caption = caption;
        changed_if_visible(id);
    }
}

void TtyPlatform::set_window_bounds(WindowId id, const platform::Rect& bounds) {
    Window* window = scene_.find_window(id);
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
    Window* window = scene_.find_window(id);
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
    Window* window = scene_.find_window(id);
    if (window != nullptr && window->state != state) {
        window->state = state;
        changed_if_visible(id);
    }
}

void TtyPlatform::set_window_icon(WindowId id, platform::IconId icon) {
    if (Window* window = scene_.find_window(id)) {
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

platform::ScreenMetrics TtyPlatform::screen() {
    const CellRect area = desktop();
    return platform::ScreenMetrics{area.width * twips_per_column, area.height * twips_per_row,
                                   twips_per_pixel, twips_per_pixel};
}

void TtyPlatform::changed_if_visible(WindowId id) {
    const Window* window = scene_.find_window(id);
    if (window != nullptr && window->visible) {
        changed();
    }
}

CellRect TtyPlatform::desktop() const {
    // Everything above the bottom line, which is the taskbar.
    return CellRect{0, 0, terminal_.columns(), std::max(0, terminal_.lines() - 1)};
}

}  // namespace tarnlow::tty
