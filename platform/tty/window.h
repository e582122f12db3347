// The terminal's windows: each loaded, visible window is a box at its place with its caption
// as the title and its minimize and close boxes on the title row; its controls are drawn
// inside, stacked in creation order. `Scene` holds every window and control by handle and
// answers the layout questions drawing, hit-testing and the focus share.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/tty/canvas.h"
#include "platform/tty/controls.h"
#include "platform/tty/layout.h"

namespace tarnlow::tty {

struct Window {
    platform::WindowId id = platform::WindowId::none;
    platform::WindowDesc desc;
    std::string caption;
    platform::Rect bounds;
    bool visible = false;
    platform::WindowState state = platform::WindowState::normal;
    platform::IconId icon = platform::IconId::program;
    std::vector<platform::ControlId> roots;  // controls of the client area, creation order
    platform::ControlId focus = platform::ControlId::none;

    bool bordered() const { return desc.border != platform::WindowBorder::none; }
};

// The title row's parts, in screen cells; a part the window lacks is empty.
struct TitleLayout {
    CellRect caption;
    CellRect minimize;  // "F8[_]"
    CellRect close;     // "F4[X]"
};

enum class WindowPart { none, title, minimize_box, close_box, client, border };

// A control where it is drawn: its cells and the part of them not cut off by its frame, its
// window's client area or the desktop.
struct PlacedControl {
    platform::ControlId id = platform::ControlId::none;
    CellRect cells;
    CellRect clip;
};

class Scene {
  public:
    Window& add_window(platform::WindowId id, const platform::WindowDesc& desc);
    // Removes the window with its controls.
    void remove_window(platform::WindowId id);
    Control* add_control(platform::ControlId id, platform::WindowId window,
                         const platform::ControlDesc& desc);

    Window* find_window(platform::WindowId id);
    const Window* find_window(platform::WindowId id) const;
    Control* find_control(platform::ControlId id);
    const Control* find_control(platform::ControlId id) const;
    bool empty() const { return windows_.empty(); }

    // Bottom to top.
    const std::vector<platform::WindowId>& z_order() const { return z_order_; }
    void raise(platform::WindowId id);

    // Drawn on the desktop: visible, not minimized, with a box to draw.
    bool shown(const Window& window) const;
    WindowCells cells(const Window& window, const CellRect& desktop) const;
    TitleLayout title_layout(const Window& window, const CellRect& desktop) const;
    // In drawing order, bottom to top.
    std::vector<PlacedControl> placed_controls(const Window& window, const CellRect& desktop) const;

    // The topmost shown window at a screen cell, and the part of it there.
    platform::WindowId window_at(const CellRect& desktop, int column, int row) const;
    WindowPart part_at(const Window& window, const CellRect& desktop, int column, int row) const;
    // The topmost control at a screen cell.
    platform::ControlId control_at(const Window& window, const CellRect& desktop, int column,
                                   int row) const;
    // Whether some cell of the control shows on screen, i.e. no other control covers it all.
    bool uncovered(const Window& window, const CellRect& desktop,
                   platform::ControlId control) const;

    // The window's tab stops in tab order, and the one holding the focus (the first tab stop
    // until the focus moves).
    std::vector<platform::ControlId> tab_order(const Window& window) const;
    platform::ControlId focus(const Window& window) const;

  private:
    void place(const Control& control, double left, double top, const CellRect& origin,
               const CellRect& clip, std::vector<PlacedControl>& out) const;

    std::map<platform::WindowId, Window> windows_;
    std::map<platform::ControlId, Control> controls_;
    std::vector<platform::WindowId> z_order_;
};

// Draws a shown window; `active` marks the window that takes the keys.
void draw_window(const Canvas& desktop_canvas, const Scene& scene, const Window& window,
                 const CellRect& desktop, bool active);

}  // namespace tarnlow::tty
