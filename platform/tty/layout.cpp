/*
 * Turns rectangles in twips into whole character cells and adjusts the results with integer
 * arithmetic. Row positions, row counts and bordered client heights each round at a different
 * point, and every conversion passes through one clamp before it becomes an int. A window's box
 * and client area are then grown or moved together, so the frame keeps its place around the
 * contents.
 */
#include "platform/tty/layout.h"

#include <algorithm>
#include <cmath>

namespace tarnlow::tty {

namespace {

int to_int(double value) {
    // Far off-screen positions are clamped so the cell arithmetic never overflows.
    constexpr double limit = 1 << 20;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

}  // namespace

CellRect intersect(const CellRect& a, const CellRect& b) {
    const int left = std::max(a.left, b.left);
    const int top = std::max(a.top, b.top);
    const int right = std::min(a.right(), b.right());
    const int bottom = std::min(a.bottom(), b.bottom());
    // Rectangles that only share an edge count as apart, because right and bottom are one past the
    // last cell.
    if (right <= left || bottom <= top) {
        return {left, top, 0, 0};
    }
    return {left, top, right - left, bottom - top};
}

int column_at(double twips) {
    return to_int(std::floor(twips / twips_per_column + 0.5));
}

int row_at(double twips) {
    return to_int(std::floor(twips / twips_per_row + 0.25));
}

int columns_for(double twips) {
    return std::max(1, column_at(twips));  // sizes round to the nearest column as positions do
}

int rows_for(double twips) {
    return std::max(1, to_int(std::floor(twips / twips_per_row + 0.5)));
}

CellRect control_cells(const platform::Rect& client_twips) {
    return {column_at(client_twips.left), row_at(client_twips.top), columns_for(client_twips.width),
            rows_for(client_twips.height)};
}

WindowCells window_cells(const platform::Rect& outer, bool bordered) {
    const int left = column_at(outer.left);
    const int top = row_at(outer.top);
    const int width = columns_for(outer.width);
    if (!bordered) {
        const CellRect area{left, top, width, rows_for(outer.height)};
        return {area, area};
    }
    // Rounds a little down: a client area just past a half row keeps the smaller count, which
    // is what the collapsed and expanded main window need to show their frames whole.
    const double client_twips = outer.height - desktop_caption_twips;
    // The count goes up only from six tenths of a row: an outer height of 1695 leaves 1320 twips,
    // or 5.5 rows, which gives 5 here where rows_for would give 6.
    const int client_rows = std::max(1, to_int(std::floor(client_twips / twips_per_row + 0.4)));
    const CellRect client{left, top + 1, width, client_rows};
    return {CellRect{left - 1, top, width + 2, client_rows + 2}, client};
}

WindowCells holding_rows(const WindowCells& cells, int rows) {
    WindowCells grown = cells;
    if (rows > cells.client.height) {
        // The top stays put, so the box grows downward and may then reach past the desktop's
        // bottom edge.
        grown.box.height += rows - cells.client.height;
        grown.client.height = rows;
    }
    return grown;
}

WindowCells fitted(const WindowCells& cells, const CellRect& desktop) {
    const auto shift = [](int start, int size, int area_start, int area_size) {
        // A box 20 wide at column 70 of an 80-column desktop starting at 0 moves to 60, a shift of
        // -10. The near edge is applied last, so it wins when the box is larger than the desktop.
        const int moved = std::min(start, area_start + area_size - size);
        return std::max(moved, area_start) - start;
    };
    const int columns = shift(cells.box.left, cells.box.width, desktop.left, desktop.width);
    const int rows = shift(cells.box.top, cells.box.height, desktop.top, desktop.height);
    return {cells.box.moved(columns, rows), cells.client.moved(columns, rows)};
}

WindowCells maximized_cells(const CellRect& desktop, bool bordered) {
    if (!bordered) {
        return {desktop, desktop};
    }
    return {desktop,
            CellRect{desktop.left + 1, desktop.top + 1, desktop.width - 2, desktop.height - 2}};
}

}  // namespace tarnlow::tty
