#include "platform/tty/layout.h"

#include <gtest/gtest.h>

namespace tarnlow::tty {
namespace {

using platform::Rect;

TEST(Layout, TwipsBecomeCellsAtTheirEdges) {
    struct Case {
        double twips;
        int column, row, columns, rows;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1},    // nothing still takes a cell
        {240, 3, 1, 3, 1},  // a row is 240 twips
        {600, 9, 2, 9, 3},  // a half row keeps the row above; a size of 2.5 rows rounds up
        {840, 12, 3, 12, 4}, {-240, -3, -1, 1, 1},  // off the screen to the top or left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(column_at(c.twips), c.column);
        EXPECT_EQ(row_at(c.twips), c.row);
        EXPECT_EQ(columns_for(c.twips), c.columns);
        EXPECT_EQ(rows_for(c.twips), c.rows);
    }
}

TEST(Layout, FarPositionsDoNotOverflow) {
    EXPECT_GT(column_at(1e300), 0);
    EXPECT_LT(row_at(-1e300), 0);
    EXPECT_GT(columns_for(1e300), 0);
}

TEST(Layout, TheMainWindowFitsAnEightyColumnTerminal) {
    // Its status lines, 48 to 52 characters, fit their labels; the window fits 80 columns.
    const WindowCells collapsed = window_cells(Rect{1365, 2190, 3990, 1320}, true);
    EXPECT_EQ(collapsed.box, (CellRect{19, 9, 59, 6}));
    EXPECT_EQ(collapsed.client, (CellRect{20, 10, 57, 4}));
    EXPECT_LE(collapsed.box.right(), 80);
    EXPECT_GE(control_cells(Rect{120, 240, 3645, 255}).width, 52);
    // The top panel fills the collapsed client area; the button panel the expanded one.
    EXPECT_EQ(control_cells(Rect{0, 0, 3975, 855}).bottom(), collapsed.client.height);
    const WindowCells expanded = window_cells(Rect{1365, 2190, 3990, 1935}, true);
    EXPECT_EQ(control_cells(Rect{0, 840, 3975, 615}).bottom(), expanded.client.height);
}

TEST(Layout, ABorderlessWindowIsAllClient) {
    const WindowCells cells = window_cells(Rect{420, 4350, 1560, 825}, false);
    EXPECT_EQ(cells.box, cells.client);
}

TEST(Layout, AWindowGrowsToHoldItsControls) {
    const WindowCells about = window_cells(Rect{625, 937, 4350, 3645}, true);
    const int button_bottom = control_cells(Rect{3120, 3360, 1095, 255}).bottom();
    ASSERT_LT(about.client.height, button_bottom);
    const WindowCells grown = holding_rows(about, button_bottom);
    EXPECT_EQ(grown.client.height, button_bottom);
    EXPECT_EQ(grown.box.bottom(), grown.client.bottom() + 1);
    EXPECT_EQ(holding_rows(about, 1), about);  // never shrinks
}

TEST(Layout, IntersectClipsAndGivesEmptyWhenApart) {
    const CellRect screen{0, 0, 80, 23};
    EXPECT_EQ(intersect(screen, CellRect{70, 20, 20, 10}), (CellRect{70, 20, 10, 3}));
    EXPECT_TRUE(intersect(screen, CellRect{80, 0, 5, 5}).empty());
    EXPECT_TRUE(intersect(screen, CellRect{-10, -10, 5, 5}).empty());
    EXPECT_TRUE(screen.contains(CellRect{0, 0, 80, 23}));
    EXPECT_FALSE(screen.contains(CellRect{1, 0, 80, 23}));
}

TEST(Layout, AWindowComesInFromAnEdgeItWouldCross) {
    const CellRect desktop{0, 0, 60, 11};
    struct Case {
        CellRect box;
        CellRect expected;
    };
    const Case cases[] = {
        {{18, 9, 63, 6}, {0, 5, 63, 6}},   // too wide: its left edge stays in view
        {{18, 9, 40, 6}, {18, 5, 40, 6}},  // over the bottom: up just enough
        {{30, 2, 40, 6}, {20, 2, 40, 6}},  // over the right: left just enough
        {{-3, -2, 10, 4}, {0, 0, 10, 4}},  // off the top left
        {{5, 5, 10, 4}, {5, 5, 10, 4}},    // inside: where it was
    };
    for (const Case& c : cases) {
        const WindowCells cells{c.box, c.box.inset(1)};
        const WindowCells moved = fitted(cells, desktop);
        EXPECT_EQ(moved.box, c.expected) << c.box.left << "," << c.box.top;
        EXPECT_EQ(moved.client, c.expected.inset(1));
    }
}

}  // namespace
}  // namespace tarnlow::tty
