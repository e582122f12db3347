// The controls of a terminal window: their state, how each kind is drawn in its cells, and
// which of them take the focus and answer to a letter key.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/tty/canvas.h"
#include "platform/tty/layout.h"

namespace tarnlow::tty {

struct Control {
    platform::ControlId id = platform::ControlId::none;
    platform::WindowId window = platform::WindowId::none;
    platform::ControlDesc desc;
    int check_value = 0;
    std::vector<std::string> lines;             // list boxes
    int list_top = 0;                           // first line shown
    int list_selected = -1;                     // the line with the selection bar, -1 for none
    std::vector<platform::ControlId> children;  // creation order: later ones lie above
};

// Buttons, check boxes and list boxes take the focus while the logic says they do.
bool takes_focus(const Control& control);
// The letter that presses a control: a button's '&' letter or else its first letter, a check
// box's '&' letter; 0 for none.
char press_key(const Control& control);

// Draws the control in `cells` (screen cells), inside the canvas's clip.
void draw_control(const Canvas& canvas, const Control& control, const CellRect& cells,
                  bool focused);

// List boxes: a framed list with scroll marks on its right border.
CellRect list_lines_area(const CellRect& cells);
// Scrolls so the list shows lines from `top` (clamped); returns whether anything moved.
bool scroll_list_to(Control& list, int top, const CellRect& cells);
// Moves the selection by `delta` lines (clamped), keeping it in view.
bool move_list_selection(Control& list, int delta, const CellRect& cells);
// The line under a screen cell, or -1.
int list_line_at(const Control& list, const CellRect& cells, int column, int row);

}  // namespace tarnlow::tty
