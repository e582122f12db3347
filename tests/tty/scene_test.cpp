// Hit-testing, covering and tab order on a window laid out like the Setup dialog: a hidden
// button under a frame, first in tab order, shares its first letter with a visible one.
#include "platform/tty/window.h"

#include <gtest/gtest.h>

namespace tarnlow::tty {
namespace {

using platform::ControlDesc;
using platform::ControlId;
using platform::ControlKind;
using platform::Rect;
using platform::WindowId;

// Builds a control whose takes_focus follows from its kind and tab index: "Ok" with index 1 gets
// true, "Command2" with index 0 gets false, and the frame gets false by its kind whatever its
// index.
ControlDesc desc(ControlKind kind, ControlId parent, Rect bounds, const char* caption, int tab) {
    ControlDesc result;
    result.kind = kind;
    result.parent = parent;
    result.bounds = bounds;
    result.caption = caption;
    result.tab_index = tab;
    // As the form runtime says: a tab stop takes the focus while it can be seen. Here only the
    // hidden "Command2" (tab index 0) is covered.
    result.takes_focus =
        tab > 0 && (kind == ControlKind::button || kind == ControlKind::check_box ||
                    kind == ControlKind::list_box);
    return result;
}

// GoogleTest makes a new fixture for each test, so a test may remove the window without harm to
// the others.
class SetupLikeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::WindowDesc window;
        window.caption = "Setup";
        window.bounds = {840, 2160, 3825, 1065};
        scene.add_window(id, window).visible = true;
        // The button spans 1920 to 2295 twips across and 240 to 495 down, wholly within the
        // frame's 2535 by 975. It is added before the frame, and the tests expect the frame on
        // top.
        scene.add_control(hidden, id,
                          desc(ControlKind::button, {}, {1920, 240, 375, 255}, "Command2", 0));
        scene.add_control(frame, id, desc(ControlKind::frame, {}, {0, 0, 2535, 975}, "Options", 3));
        scene.add_control(
            check, id,
            desc(ControlKind::check_box, frame, {120, 240, 1575, 255}, "Marquee Mode", 4));
        scene.add_control(ok, id, desc(ControlKind::button, {}, {2640, 240, 1095, 255}, "Ok", 1));
        scene.add_control(cancel, id,
                          desc(ControlKind::button, {}, {2640, 600, 1095, 255}, "Cancel", 2));
    }

    // Dereferences the lookup, so it may be called only while the window is in the scene; the
    // removal test asks the scene directly.
    const Window& window() const { return *scene.find_window(id); }

    Scene scene;
    const CellRect desktop{0, 0, 80, 23};
    const WindowId id{1};
    const ControlId hidden{1}, frame{2}, check{3}, ok{4}, cancel{5};
};

TEST_F(SetupLikeWindow, TheFrameCoversTheButtonLaidUnderIt) {
    EXPECT_FALSE(scene.uncovered(window(), desktop, hidden));
    EXPECT_TRUE(scene.uncovered(window(), desktop, cancel));
    // Both captions start with C, so the key alone cannot choose between them; uncovered() is what
    // tells them apart.
    EXPECT_EQ(press_key(*scene.find_control(hidden)), press_key(*scene.find_control(cancel)));
}

TEST_F(SetupLikeWindow, NothingHoldsTheFocusFirstAndTabSkipsTheHiddenButtonAndTheFrame) {
    EXPECT_EQ(scene.focus(window()), ControlId::none);
    // Sorted by tab index (1, 2, 4), not by order of adding: the check box went in before both
    // buttons.
    EXPECT_EQ(scene.tab_order(window()), (std::vector<ControlId>{ok, cancel, check}));
}

TEST_F(SetupLikeWindow, ClicksFindTheTopmostControl) {
    const auto placed = scene.placed_controls(window(), desktop);
    const auto cells_of = [&](ControlId control) {
        for (const PlacedControl& p : placed) {
            if (p.id == control) {
                return p.cells;
            }
        }
        return CellRect{};
    };
    const CellRect check_cells = cells_of(check);
    EXPECT_EQ(scene.control_at(window(), desktop, check_cells.left, check_cells.top), check);
    const CellRect frame_cells = cells_of(frame);
    EXPECT_EQ(scene.control_at(window(), desktop, frame_cells.left, frame_cells.top), frame);
    const CellRect hidden_cells = cells_of(hidden);
    // Asks only that the covered button does not get the click.
    EXPECT_NE(scene.control_at(window(), desktop, hidden_cells.left, hidden_cells.top), hidden);
    // The frame's children stay inside its border.
    for (const PlacedControl& p : placed) {
        // It is the clip that must lie within the frame, one cell in from each side, so that the
        // check box cannot draw over the border.
        if (p.id == check) {
            EXPECT_TRUE(frame_cells.inset(1).contains(p.clip));
        }
    }
}

TEST_F(SetupLikeWindow, TheTitleRowHasTheCloseBoxAndTheWindowPartsAreFound) {
    const TitleLayout title = scene.title_layout(window(), desktop);
    // Stops here if there is no close box, since its corner is the cell tested below.
    ASSERT_FALSE(title.close.empty());
    EXPECT_TRUE(title.minimize.empty());
    EXPECT_EQ(scene.part_at(window(), desktop, title.close.left, title.close.top),
              WindowPart::close_box);
    EXPECT_EQ(scene.window_at(desktop, title.close.left, title.close.top), id);
    // The window starts 2160 twips down, which is row 9 at 240 twips a row, so the desktop's top
    // left cell belongs to no window.
    EXPECT_EQ(scene.window_at(desktop, 0, 0), WindowId::none);
}

TEST_F(SetupLikeWindow, TheWindowIsTallEnoughForItsFrame) {
    const WindowCells cells = scene.cells(window(), desktop);
    // The window's 1065 twips make less than five rows, borders included, while the frame's 975
    // need more than four inside them. The client area must therefore grow past the window's own
    // bounds.
    EXPECT_GE(cells.client.height, control_cells(Rect{0, 0, 2535, 975}).bottom());
}

TEST_F(SetupLikeWindow, RemovingTheWindowRemovesItsControls) {
    scene.remove_window(id);
    // The check box sits inside the frame, so removal must reach nested controls as well as those
    // placed directly on the window.
    EXPECT_EQ(scene.find_control(check), nullptr);
    EXPECT_TRUE(scene.z_order().empty());
}

}  // namespace
}  // namespace tarnlow::tty
