// How the desktop's twips become character cells, and the rectangle arithmetic the terminal
// platform draws and hit-tests with. Pure functions, free of curses, so they are unit-tested.
#pragma once

#include "platform/platform.h"

namespace tarnlow::tty {

// One cell is one average character of a desktop dialog font (about 4.7 × 16 pixels at 15 twips
// per pixel): narrow enough that the main window's status lines fit their labels, and the main
// window at its fixed place fits an 80-column terminal.
inline constexpr double twips_per_column = 70;
inline constexpr double twips_per_row = 240;
// The twips per pixel the platform reports for its screen (the main window measures in pixels).
inline constexpr double twips_per_pixel = 15;
// What a desktop's caption bar and frame take of a window's outer height. The windows are laid
// out for it, so the client area in rows is worked out from the height that is left.
inline constexpr double desktop_caption_twips = 375;

struct CellRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }   // one past the last column
    int bottom() const { return top + height; }  // one past the last row
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int column, int row) const {
        return column >= left && column < right() && row >= top && row < bottom();
    }
    bool contains(const CellRect& other) const {
        return other.empty() || (other.left >= left && other.right() <= right() &&
                                 other.top >= top && other.bottom() <= bottom());
    }
    CellRect moved(int columns, int rows) const {
        return {left + columns, top + rows, width, height};
    }
    CellRect inset(int cells) const {
        return {left + cells, top + cells, width - 2 * cells, height - 2 * cells};
    }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The overlap of two rectangles; empty (zero size) when they do not meet.
CellRect intersect(const CellRect& a, const CellRect& b);

// A position in twips to the column or row it starts in. Columns round to the nearest edge;
// rows lean down a quarter row, so controls laid out on half rows (600, 840) keep the row above.
int column_at(double twips);
int row_at(double twips);
// A size in twips to a count of cells: at least one.
int columns_for(double twips);
int rows_for(double twips);

// A control's cells relative to its window's client area, from its bounds in client twips.
CellRect control_cells(const platform::Rect& client_twips);

// Where a window's parts lie on the screen. The box's side borders lie just outside the
// window's width, so a frame as wide as its window keeps both of its borders.
struct WindowCells {
    CellRect box;     // the whole box, borders and title row included
    CellRect client;  // the client area
    friend bool operator==(const WindowCells&, const WindowCells&) = default;
};
WindowCells window_cells(const platform::Rect& outer, bool bordered);
// The same window drawn tall enough for a client area of at least `rows` rows. The cells are
// coarse and a desktop's caption bar is taller than the terminal's title row, so a window's
// height in rows can fall short of the controls it was laid out to hold; none is cut off.
WindowCells holding_rows(const WindowCells& cells, int rows);
// The same window moved, if it must be, so that its box lies inside the desktop: a window
// whose designed place would cut it off at the right or the bottom keeps its size and comes
// in from that edge. A box larger than the desktop keeps its left and top edges in view.
WindowCells fitted(const WindowCells& cells, const CellRect& desktop);
// A maximized window fills the desktop area.
WindowCells maximized_cells(const CellRect& desktop, bool bordered);

}  // namespace tarnlow::tty
