// The program's windows as the platform receives them: kinds, containers, places, captions,
// stacking and tab order; the panel's slide position by position; the ticker past a shrunk text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/number_text.h"
#include "tests/unit/harness.h"
#include "windows/main_window.h"

namespace tarnlow::testing {
namespace {

using platform::ControlKind;
using platform::IconId;
using platform::WindowBorder;
using Sim = sim::SimPlatform;

// One expected control. Expected values are written out rather than taken from the program's own
// constants, so a change of layout has to be made here as well.
struct ControlRow {
    const char* name;
    ControlKind kind;
    // Compared by name: a control whose parent id finds no control gives an empty name, which
    // matches "".
    const char* container;  // "" for the window itself
    // Left and top count from the container, not the window: List1 at top 240 in a Frame2 at top
    // 1440 lies 1680 twips down the About window.
    platform::Rect twips;
    const char* caption;
};

// Checks a window's controls against the table, given back to front as the table lists them.
void expect_controls(const Sim& sim, const std::string& window_name,
                     const std::vector<ControlRow>& rows) {
    // An ASSERT here leaves only this helper, and the calling test goes on with its next line. The
    // macro returns without a value, so the helper has to stay void.
    const Sim::Window* window = sim.find_window(window_name);
    ASSERT_NE(window, nullptr) << window_name;
    // Has to pass before the loop, which uses one index for both lists and would otherwise run
    // past the shorter one.
    ASSERT_EQ(window->controls.size(), rows.size()) << window_name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlRow& row = rows[i];
        const Sim::Control* control = sim.find_control(window->controls[i]);
        ASSERT_NE(control, nullptr);
        const std::string where = window_name + "." + row.name;
        // Names are matched by position, so two controls swapped in the stacking fail here even if
        // both exist. The message gives the position because the name itself is what is in doubt.
        EXPECT_EQ(control->desc.name, row.name) << window_name << " position " << i;
        EXPECT_EQ(control->desc.kind, row.kind) << where;
        const Sim::Control* parent = sim.find_control(control->desc.parent);
        EXPECT_EQ(parent != nullptr ? parent->desc.name : std::string(), row.container) << where;
        EXPECT_EQ(control->bounds.left, row.twips.left) << where;
        EXPECT_EQ(control->bounds.top, row.twips.top) << where;
        EXPECT_EQ(control->bounds.width, row.twips.width) << where;
        EXPECT_EQ(control->bounds.height, row.twips.height) << where;
        EXPECT_EQ(control->caption, row.caption) << where;
    }
}

// Looks a control up within one window, because names repeat: Form1, Form2 and Form3 each have a
// Command1. Null means that either the window or the control was not found.
const Sim::Control* find_control(const Sim& sim, const std::string& window_name,
                                 const std::string& name) {
    const Sim::Window* window = sim.find_window(window_name);
    if (window == nullptr) {
        return nullptr;
    }
    for (const auto id : window->controls) {
        if (sim.find_control(id)->desc.name == name) {
            return sim.find_control(id);
        }
    }
    return nullptr;
}

// The id rather than the control, for calls such as shows_surface. The window must already exist,
// as it is used without a test; an unknown control name gives ControlId::none.
platform::ControlId control_id(const Sim& sim, const std::string& window_name,
                               const std::string& name) {
    const Sim::Window* window = sim.find_window(window_name);
    for (const auto id : window->controls) {
        if (sim.find_control(id)->desc.name == name) {
            return id;
        }
    }
    return platform::ControlId::none;
}

using Windows = InTempDir;

TEST_F(Windows, MainWindowAsLaidOut) {
    // The five settings by position, as the tests below show them: the record minimum and maximum,
    // started minimized, minimize to the tray, and the ticker. The file is written before the run
    // is set up, so that the program starts from it.
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] {
        const Sim::Window* w = run.sim.find_window("Form1");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->desc.border, WindowBorder::fixed_dialog);
        EXPECT_TRUE(w->desc.close_box);
        EXPECT_TRUE(w->desc.minimize_box);
        EXPECT_FALSE(w->desc.maximize_box);
        EXPECT_TRUE(w->desc.in_taskbar);
        EXPECT_EQ(w->icon, IconId::program);
        EXPECT_TRUE(w->visible);
        EXPECT_EQ(w->caption, "Quorvane Tarnlow 1.30");
        EXPECT_EQ(w->bounds.left, 1365);
        EXPECT_EQ(w->bounds.top, 2190);
        EXPECT_EQ(w->bounds.width, 3990);
        EXPECT_EQ(w->bounds.height, 1320);  // the designed 1530 is never shown
        // Back to front: Command4 lies under Frame1, which lies under Frame2. Frame1 starts at
        // top 0, collapsed.
        expect_controls(
            run.sim, "Form1",
            {
                {"Command4", ControlKind::button, "", {1680, 480, 255, 195}, ""},
                {"Frame1", ControlKind::frame, "", {0, 0, 3975, 615}, ""},
                {"Command2", ControlKind::button, "Frame1", {120, 240, 975, 255}, "Setup"},
                {"Command3", ControlKind::button, "Frame1", {1200, 240, 975, 255}, "Reset"},
                {"Command1", ControlKind::button, "Frame1", {3480, 240, 375, 255}, "?"},
                {"Frame2", ControlKind::frame, "", {0, 0, 3975, 855}, ""},
                {"Label1", ControlKind::label, "Frame2", {120, 240, 3645, 255}, ""},
                {"Label2", ControlKind::label, "Frame2", {120, 480, 3615, 255}, ""},
            });
        EXPECT_TRUE(find_control(run.sim, "Form1", "Label1")->desc.centred);
        EXPECT_TRUE(find_control(run.sim, "Form1", "Label2")->desc.centred);
        // Frame2 covers 3975 x 855 twips from the corner. Command4 ends at 1935 across and 675
        // down, and the collapsed Frame1 ends at 615 with its buttons inside it, so none of the
        // five can show.
        for (const char* covered : {"Command4", "Frame1", "Command2", "Command3", "Command1"}) {
            EXPECT_FALSE(run.sim.shows_surface(control_id(run.sim, "Form1", covered))) << covered;
        }
    });
    run.run();
    // Running out of steps is not the program ending: ended stays false unless the program itself
    // stops, as it does in the end-of-session test.
    EXPECT_FALSE(run.ended);
}

TEST_F(Windows, TrayHostIsLoadedHiddenAndBorderless) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] {
        const Sim::Window* w = run.sim.find_window("frmTrayIcon");
        ASSERT_NE(w, nullptr);
        // find_window also finds windows that are loaded but not visible, so this tells a hidden
        // host from one that was never created.
        EXPECT_FALSE(w->visible);
        EXPECT_EQ(w->desc.border, WindowBorder::none);
        EXPECT_FALSE(w->desc.in_taskbar);
        EXPECT_EQ(w->icon, IconId::host);
        EXPECT_EQ(w->caption, "");
        EXPECT_EQ(w->bounds.left, 420);
        EXPECT_EQ(w->bounds.top, 4350);
        EXPECT_EQ(w->bounds.width, 1560);
        EXPECT_EQ(w->bounds.height, 825);
        EXPECT_TRUE(w->controls.empty());
    });
    run.run();
    // The host is loaded by the main window's load handler, after the main window is created.
    std::vector<std::string> creates;
    // rfind with position 0 can match only at the start of the entry, which makes it a prefix test
    // that does not search the rest of the string.
    for (const auto& entry : run.recorder.log) {
        if (entry.rfind("create ", 0) == 0) {
            creates.push_back(entry);
        }
    }
    // Comparing the whole list fixes the order and also shows that neither dialog is created
    // during a plain start.
    EXPECT_EQ(creates, (std::vector<std::string>{"create Form1", "create frmTrayIcon"}));
}

TEST_F(Windows, SetupDialogAsLaidOut) {
    // Only the fourth setting is 1, so the ticked Check2 further down can have come from no other
    // line of the file.
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    // The panel has to slide out first, since Setup lies under Frame2 while it is collapsed. The
    // checks wait for a later step because they need the dialog open.
    run.step([&] { run.sim.click("Form1", "Frame2"); });
    run.step([&] { run.sim.click("Form1", "Command2"); });
    run.step([&] {
        const Sim::Window* w = run.sim.find_window("Form2");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(run.sim.modal_name(), "Form2");
        EXPECT_EQ(w->caption, "Setup");
        EXPECT_EQ(w->desc.border, WindowBorder::fixed_dialog);
        EXPECT_TRUE(w->desc.close_box);
        EXPECT_FALSE(w->desc.minimize_box);
        EXPECT_FALSE(w->desc.maximize_box);
        EXPECT_FALSE(w->desc.in_taskbar);
        EXPECT_EQ(w->icon, IconId::setup);
        // Centred on a screen of 15360 x 11520 twips: (15360 - 3825) / 2 = 5767.5 and (11520 -
        // 1065) / 2 = 5227.5. Places are not rounded to whole twips.
        EXPECT_EQ(w->bounds.left, 5767.5);
        EXPECT_EQ(w->bounds.top, 5227.5);
        EXPECT_EQ(w->bounds.width, 3825);
        EXPECT_EQ(w->bounds.height, 1065);
        expect_controls(
            run.sim, "Form2",
            {
                {"Command2", ControlKind::button, "", {1920, 240, 375, 255}, "Command2"},
                {"Frame1", ControlKind::frame, "", {0, 0, 2535, 975}, "Options"},
                {"Check1", ControlKind::check_box, "Frame1", {120, 240, 1575, 255}, "Marquee Mode"},
                {"Check2",
                 ControlKind::check_box,
                 "Frame1",
                 {120, 600, 2055, 255},
                 "Minimize to System Tray"},
                {"Command3", ControlKind::button, "", {2640, 240, 1095, 255}, "Ok"},
                {"Command1", ControlKind::button, "", {2640, 600, 1095, 255}, "Cancel"},
            });
        // The hidden Command2 comes first in the tab order, but takes no focus (see
        // OnlyTheControlsTheUserCanSeeTakeTheFocus).
        const std::pair<const char*, int> tab_order[] = {{"Command2", 0}, {"Command3", 1},
                                                         {"Command1", 2}, {"Frame1", 3},
                                                         {"Check1", 4},   {"Check2", 5}};
        // Tab order is separate from stacking order: Frame1 is second from the back but fourth in
        // the tab order, so the table above cannot check it.
        for (const auto& [name, index] : tab_order) {
            EXPECT_EQ(find_control(run.sim, "Form2", name)->desc.tab_index, index) << name;
        }
        // Command2 spans 1920 to 2295 across and 240 to 495 down, which is wholly inside Frame1's
        // 2535 x 975, and Frame1 is stacked in front of it.
        EXPECT_FALSE(run.sim.shows_surface(control_id(run.sim, "Form2", "Command2")));
        EXPECT_EQ(find_control(run.sim, "Form2", "Check1")->value, 0);
        EXPECT_EQ(find_control(run.sim, "Form2", "Check2")->value, 1);
    });
    run.run();
}

TEST_F(Windows, AboutWindowAsLaidOut) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] { run.sim.click("Form1", "Frame2"); });
    run.step([&] { run.sim.click("Form1", "Command1"); });
    run.step([&] {
        const Sim::Window* w = run.sim.find_window("Form3");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(run.sim.modal_name(), "Form3");
        EXPECT_EQ(w->caption, "About Tarnlow");
        EXPECT_FALSE(w->desc.close_box);
        EXPECT_FALSE(w->desc.minimize_box);
        EXPECT_FALSE(w->desc.maximize_box);
        EXPECT_FALSE(w->desc.in_taskbar);
        EXPECT_EQ(w->icon, IconId::host);
        // Centred by the same sum as Setup: (15360 - 4350) / 2 = 5505 and (11520 - 3645) / 2 =
        // 3937.5.
        EXPECT_EQ(w->bounds.left, 5505);
        EXPECT_EQ(w->bounds.top, 3937.5);
        EXPECT_EQ(w->bounds.width, 4350);
        EXPECT_EQ(w->bounds.height, 3645);
        expect_controls(
            run.sim, "Form3",
            {
                {"Command2", ControlKind::button, "", {3360, 840, 735, 255}, "Command2"},
                {"Frame1", ControlKind::frame, "", {0, 0, 4335, 1455}, ""},
                {"Image1", ControlKind::picture, "Frame1", {120, 240, 480, 480}, ""},
                {"Label1",
                 ControlKind::label,
                 "Frame1",
                 {840, 240, 2535, 255},
                 "Quorvane Tarnlow v1.30"},
                {"Label2",
                 ControlKind::label,
                 "Frame1",
                 {840, 480, 2655, 255},
                 "Written by the Quorvane team"},
                {"Label3",
                 ControlKind::label,
                 "Frame1",
                 {840, 840, 3015, 255},
                 "Copyright (C) Quorvane Software."},
                {"Label4",
                 ControlKind::label,
                 "Frame1",
                 {840, 1080, 2895, 255},
                 "Freely distributable; no warranty."},
                {"Frame2", ControlKind::frame, "", {0, 1440, 4335, 1815}, ""},
                {"List1", ControlKind::list_box, "Frame2", {120, 240, 4095, 1425}, ""},
                {"Command1", ControlKind::button, "", {3120, 3360, 1095, 255}, "Okay"},
            });
        EXPECT_EQ(find_control(run.sim, "Form3", "Image1")->desc.picture, IconId::program);
        EXPECT_EQ(find_control(run.sim, "Form3", "Command2")->desc.tab_index, 0);
        EXPECT_FALSE(run.sim.shows_surface(control_id(run.sim, "Form3", "Command2")));
        const Sim::Control* list = find_control(run.sim, "Form3", "List1");
        // An ASSERT, because front() and back() below are undefined on an empty list.
        ASSERT_EQ(list->lines.size(), 22u);
        EXPECT_EQ(list->lines.front(), "Please direct comments, suggestions, and ");
        EXPECT_EQ(list->lines.back(), "Freely distributable; no warranty.");
    });
    run.run();
}

// The controls of a window the platform was last told take the focus, or are covered, by name.
std::vector<std::string> controls_where(const Sim& sim, const std::string& window_name,
                                        bool platform::ControlDesc::*fact) {
    // Names come out in the window's stacking order, back to front, and expected lists must follow
    // it. For Setup that puts Check1 and Check2 before Command3, although Command3 comes earlier
    // in the tab order.
    std::vector<std::string> names;
    for (const auto id : sim.find_window(window_name)->controls) {
        // The member pointer picks which flag of the description is read. The arrow binds before
        // .*, so no brackets are needed around desc.
        if (sim.find_control(id)->desc.*fact) {
            names.push_back(sim.find_control(id)->desc.name);
        }
    }
    return names;
}

std::vector<std::string> focus_takers(const Sim& sim, const std::string& window_name) {
    return controls_where(sim, window_name, &platform::ControlDesc::takes_focus);
}

// Reads the flag the program passed to the platform, whereas shows_surface asks the sim about the
// control's surface.
std::vector<std::string> covered(const Sim& sim, const std::string& window_name) {
    return controls_where(sim, window_name, &platform::ControlDesc::covered);
}

TEST_F(Windows, OnlyTheControlsTheUserCanSeeShowAndTakeTheFocus) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    using Names = std::vector<std::string>;
    // In stacking order, as controls_where returns them. Command2, Command3 and Command1 count as
    // covered along with the Frame1 that holds them.
    const Names collapsed{"Command4", "Frame1", "Command2", "Command3", "Command1"};
    run.step([&] {
        // Collapsed: the panel and its buttons lie under the top panel, Command4 always does.
        EXPECT_EQ(focus_takers(run.sim, "Form1"), Names{});
        EXPECT_EQ(covered(run.sim, "Form1"), collapsed);
        // The slide runs to its end inside the click, so the next lines already see the panel
        // fully out.
        ASSERT_TRUE(run.sim.click("Form1", "Frame2"));
        EXPECT_EQ(focus_takers(run.sim, "Form1"), (Names{"Command2", "Command3", "Command1"}));
        EXPECT_EQ(covered(run.sim, "Form1"), Names{"Command4"});
        ASSERT_TRUE(run.sim.click("Form1", "Frame1"));
        EXPECT_EQ(focus_takers(run.sim, "Form1"), Names{});
        EXPECT_EQ(covered(run.sim, "Form1"), collapsed);
        // F2 slides the panel out and back; other function keys do nothing.
        ASSERT_TRUE(run.sim.press_function_key("Form1", 3));
        EXPECT_EQ(find_control(run.sim, "Form1", "Frame1")->bounds.top, 0);
        ASSERT_TRUE(run.sim.press_function_key("Form1", 2));
        // 56 pixels of 15 twips put Frame1 at 840. Its buttons, 240 further down, start at 1080
        // and so clear Frame2, which ends at 855. Command4 does not move and stays covered.
        EXPECT_EQ(find_control(run.sim, "Form1", "Frame1")->bounds.top, 56 * 15);
        EXPECT_EQ(focus_takers(run.sim, "Form1"), (Names{"Command2", "Command3", "Command1"}));
        EXPECT_EQ(covered(run.sim, "Form1"), Names{"Command4"});
        ASSERT_TRUE(run.sim.press_function_key("Form1", 2));
        EXPECT_EQ(find_control(run.sim, "Form1", "Frame1")->bounds.top, 0);
        EXPECT_EQ(covered(run.sim, "Form1"), collapsed);
        // Out once more, because the previous F2 slid the panel back over the Setup button clicked
        // next.
        ASSERT_TRUE(run.sim.press_function_key("Form1", 2));
        ASSERT_TRUE(run.sim.click("Form1", "Command2"));
    });
    run.step([&] {
        // The dialogs' hidden Command2 takes none and is the one control covered.
        EXPECT_EQ(focus_takers(run.sim, "Form2"),
                  (Names{"Check1", "Check2", "Command3", "Command1"}));
        EXPECT_EQ(covered(run.sim, "Form2"), Names{"Command2"});
        // Modal: the main window behind takes no key.
        EXPECT_FALSE(run.sim.press_function_key("Form1", 2));
        // Setup must be closed before the main window can take the click in the next step. The
        // panel is still out, so the About button is uncovered by then.
        ASSERT_TRUE(run.sim.click("Form2", "Command1"));
    });
    run.step([&] { ASSERT_TRUE(run.sim.click("Form1", "Command1")); });
    run.step([&] {
        EXPECT_EQ(focus_takers(run.sim, "Form3"), (Names{"List1", "Command1"}));
        EXPECT_EQ(covered(run.sim, "Form3"), Names{"Command2"});
    });
    run.run();
}

// Where in the recorder's log an entry, or the first text measured, comes.
using LogPlace = std::vector<std::string>::const_iterator;
// An absent entry gives end(), which compares after every entry present, so EXPECT_LT fails when
// its left entry is missing. Two places can be compared only if they come from the same log and it
// has not grown in between.
LogPlace at(const std::vector<std::string>& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry);
}
// The first text measured for whichever window came first; for the main window's tests that is one
// of Form1's texts.
LogPlace first_measure(const std::vector<std::string>& log) {
    return std::find_if(log.begin(), log.end(),
                        [](const std::string& e) { return e.rfind("measure ", 0) == 0; });
}

TEST_F(Windows, AWindowIsLaidOutWiderOnceWhereATextWouldNotFit) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    // A font a third wider than the program's windows were laid out for.
    run.sim.set_character_width(80);
    run.step([&] {
        // The widest status line, "Minimum Size:  999999.9 Mb    Maximum Size:  999999.9 Mb",
        // decides: 56 characters in Label1's 3645 twips.
        const double wider = 56 * 80 / 3645.0;
        const Sim::Window* w = run.sim.find_window("Form1");
        EXPECT_DOUBLE_EQ(w->bounds.width, 3990 * wider);
        // Only widths and left edges are stretched; heights and tops keep their designed values,
        // as the label's top below also shows.
        EXPECT_EQ(w->bounds.height, 1320);
        const Sim::Control* label = find_control(run.sim, "Form1", "Label1");
        EXPECT_DOUBLE_EQ(label->bounds.left, 120 * wider);
        EXPECT_DOUBLE_EQ(label->bounds.width, 56 * 80);
        EXPECT_EQ(label->bounds.top, 240);
        const Sim::Control* about = find_control(run.sim, "Form1", "Command1");
        // The right edge, designed at 3480 + 375 = 3855, checks left and width together: both must
        // grow by the same factor for the button to keep its place at the frame's edge.
        EXPECT_DOUBLE_EQ(about->bounds.left + about->bounds.width, 3855 * wider);
        ASSERT_TRUE(run.sim.click("Form1", "Frame2"));
        ASSERT_TRUE(run.sim.click("Form1", "Command2"));
    });
    run.step([&] {
        // Setup: "Minimize to System Tray" with its box; the hidden "Command2", far too
        // narrow for its caption, does not count.
        const double wider = (23 + 4) * 80 / 2055.0;
        EXPECT_DOUBLE_EQ(run.sim.find_window("Form2")->bounds.width, 3825 * wider);
        EXPECT_DOUBLE_EQ(find_control(run.sim, "Form2", "Command3")->bounds.left, 2640 * wider);
    });
    run.run();
    // The main window is shown as designed and widened after, before the platform paints it;
    // a dialog, which its load handler may place by its width, is measured before it exists.
    const std::vector<std::string>& log = run.recorder.log;
    // Order can be read only from the log, since the sizes checked above would be the same
    // whichever came first.
    EXPECT_LT(at(log, "visible Form1 1"), first_measure(log));
    EXPECT_LT(at(log, "measure Minimize to System Tray"), at(log, "create Form2"));
}

TEST_F(Windows, AMainWindowThatStartsMinimizedIsWidenedBeforeItsStateIsSet) {
    // Widened after it was made minimized, a window came back normal when shown (Qt under
    // openbox): its texts are measured before the state goes down.
    write_ini(" 0 \r\n 0 \r\n 1 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    run.sim.set_character_width(80);
    run.step([&] {
        const double wider = 56 * 80 / 3645.0;
        // The same factor as for a window that starts normal: starting minimized changes when the
        // widening happens, not its result.
        EXPECT_DOUBLE_EQ(run.sim.find_window("Form1")->bounds.width, 3990 * wider);
        EXPECT_EQ(run.sim.find_window("Form1")->state, platform::WindowState::minimized);
    });
    run.run();
    const std::vector<std::string>& log = run.recorder.log;
    // With the next line this fixes the whole sequence: create, then measure, then minimize.
    EXPECT_LT(first_measure(log), at(log, "state Form1 1"));
    EXPECT_LT(at(log, "create Form1"), first_measure(log));
}

TEST_F(Windows, WindowsArePlacedFromThePrimaryMonitorAndGrowToHoldTheirControlsInTheFrame) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    // The primary monitor is the right one of two; the system's frame is thicker than the
    // program's sizes allow for: 4 pixels at the sides and below, a caption of 40.
    run.recorder.screen_left = 15360;
    run.recorder.screen_top = 150;
    // Left, top, right and bottom in twips: 60 is 4 pixels and 600 is the caption's 40.
    run.recorder.frame = {60, 600, 60, 60};
    run.step([&] {
        const Sim::Window* w = run.sim.find_window("Form1");
        // Its designed place counts from the monitor's corner; Frame2 (3975 x 855) and the
        // frame need 4095 x 1515 twips.
        EXPECT_EQ(w->bounds.left, 15360 + 1365);
        EXPECT_EQ(w->bounds.top, 150 + 2190);
        // 3975 + 60 + 60 = 4095 across and 855 + 600 + 60 = 1515 down. Both exceed the designed
        // 3990 x 1320, so the need wins over the design.
        EXPECT_EQ(w->bounds.width, 4095);
        EXPECT_EQ(w->bounds.height, 1515);
        // The panel out: Frame1's bottom (1455) and the frame need more than the 1935 designed.
        ASSERT_TRUE(run.sim.click("Form1", "Frame2"));
        // 1455 is Frame1's top of 840 plus its height of 615, and 660 is the frame's top and
        // bottom together, which makes 2115 twips.
        EXPECT_EQ(w->bounds.height, 1455 + 660);
        ASSERT_TRUE(run.sim.click("Form1", "Frame1"));
        EXPECT_EQ(w->bounds.height, 1515);
        // The frame turns out thinner once the window is shown: the designed size again.
        run.recorder.frame = {15, 300, 15, 15};
        // Changing the recorder's value tells the program nothing; the event is what makes it fit
        // the window again.
        run.app.on_event(platform::Event::frame_changed(run.app.form1().window()));
        // The larger of need and design is taken for each direction by itself. Across, 3975 + 30 =
        // 4005 still exceeds 3990; down, 855 + 315 = 1170 is less than 1320, so the design holds.
        EXPECT_EQ(w->bounds.width, 4005);
        EXPECT_EQ(w->bounds.height, 1320);
        ASSERT_TRUE(run.sim.click("Form1", "Frame2"));
        ASSERT_TRUE(run.sim.click("Form1", "Command1"));
    });
    run.step([&] {
        // About is centred on the primary monitor.
        const Sim::Window* w = run.sim.find_window("Form3");
        // The same offsets as in AboutWindowAsLaidOut, now counted from the primary monitor's
        // corner instead of from zero.
        EXPECT_EQ(w->bounds.left, 15360 + 5505);
        EXPECT_EQ(w->bounds.top, 150 + 3937.5);
    });
    run.run();
}

// One recorded step of the slide. The units differ: the panel's top is in pixels, the window's
// height in twips.
struct PanelPosition {
    double frame1_top_pixels;
    double window_height;
};

TEST_F(Windows, ThePanelSlidesThroughFifteenPositionsEachWay) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    std::vector<PanelPosition> positions;
    // The slide is over by the time the click returns, so its steps can be seen only from inside,
    // at each repaint of Frame1. Repaints of other controls are left out so that one entry is one
    // position.
    run.recorder.on_repaint = [&](const std::string& window, const std::string& control) {
        if (window == "Form1" && control == "Frame1") {
            positions.push_back({find_control(run.sim, "Form1", "Frame1")->bounds.top / 15,
                                 run.sim.find_window("Form1")->bounds.height});
        }
    };
    run.step([&] { ASSERT_TRUE(run.sim.click("Form1", "Frame2")); });
    run.step([&] {
        // From 0 to 56 pixels in steps of 4, both ends included: 56 / 4 + 1 = 15.
        ASSERT_EQ(positions.size(), 15u);
        for (std::size_t i = 0; i < 15; ++i) {
            const double t = 4.0 * static_cast<double>(i);
            EXPECT_EQ(positions[i].frame1_top_pixels, t);
            // Compared exactly, so the sum has to be worked in this order; dividing last could
            // round differently in the final bit. For i = 1, t is 4 and the height 615 * (4 / 56)
            // + 1320, about 1363.93.
            EXPECT_EQ(positions[i].window_height, (1935 - 1320) * (t / 56) + 1320);
        }
        // A height shown as the driver shows it: the display rule without its sign slot.
        EXPECT_EQ(display_text(MbValue::real(positions[1].window_height)), " 1363.92857142857");
        // Drops the outward slide, so that the empty check and the next count of 15 see only what
        // follows.
        positions.clear();
        ASSERT_TRUE(run.sim.click("Form1", "Frame2"));  // already out: nothing
        EXPECT_TRUE(positions.empty());
        ASSERT_TRUE(run.sim.click("Form1", "Frame1"));
        ASSERT_EQ(positions.size(), 15u);
        for (std::size_t i = 0; i < 15; ++i) {
            // The way back starts where the panel stands, at 56 pixels and 1935 twips, and ends at
            // 0 and 1320.
            const double t = 56 - 4.0 * static_cast<double>(i);
            EXPECT_EQ(positions[i].frame1_top_pixels, t);
            EXPECT_EQ(positions[i].window_height, (1935 - 1320) * (t / 56) + 1320);
        }
    });
    run.run();
}

TEST_F(Windows, TheTickerGoesOnWhenItsTextShrinksBelowTheOffset) {
    write_ini(" 10 \r\n 10 \r\n 0 \r\n 0 \r\n 1 \r\n");
    ScriptedRun run;
    // The figure shown is the first number less the second: 20971520 - 10485760 = 10485760 bytes,
    // exactly 10 MB.
    run.sim.set_memory_status({20971520, 10485760});  // 10 MB
    Form1* form = nullptr;
    run.step([&] {
        form = &run.app.form1();
        // Samples come every 500, so 600 takes the run past the first one and the ticker has a
        // text to show.
        run.sim.advance(600);
        form->X = MbValue::int16(300);  // as if a longer text had run that far
        run.sim.advance(100);
        const std::string text = run.sim.find_window("Form1")->caption;
        EXPECT_EQ(text.size(), 136u);
        EXPECT_EQ(text.substr(0, 16), " Current size:  ") << "shown as if X were 0";
        // A tick that finds X past the end sets it to 0 and does not count on, so the next tick
        // shows the same text again and only then moves X to 1.
        EXPECT_EQ(form->X, MbValue::int16(0));
        run.sim.advance(100);
        EXPECT_EQ(run.sim.find_window("Form1")->caption, text);
        EXPECT_EQ(form->X, MbValue::int16(1));
        run.sim.advance(100);
        // At X = 1 the text is rotated by one character: the first one moves to the end, and the
        // length stays 136.
        EXPECT_EQ(run.sim.find_window("Form1")->caption, text.substr(1) + text.substr(0, 1));
    });
    run.run();
}

TEST_F(Windows, TextsThatHaveNotChangedAreNotSentAgain) {
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    // 112345678 - 100000000 = 12345678 bytes, or 11.77 MB, shown cut to 11.7 rather than rounded
    // to 11.8. It lies between the records 3.2 and 48.5, so Label2 has no reason to change either.
    run.sim.set_memory_status({112345678, 100000000});
    run.step([&] {
        // Forgets the texts sent while the windows were being set up; what remains comes from the
        // samples.
        run.recorder.log.clear();
        run.sim.advance(5000);  // ten samples of the same figure
    });
    run.run();
    std::vector<std::string> texts;
    for (const auto& entry : run.recorder.log) {
        if (entry.rfind("caption ", 0) == 0 || entry.rfind("text ", 0) == 0) {
            texts.push_back(entry);
        }
    }
    // Ten samples leave one entry per text, and the comparison also fixes their order: caption,
    // Label1, Label2.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "caption Form1  11.7 Mb",
                         "text Label1 Minimum Size:  11.7 Mb    Maximum Size:  11.7 Mb",
                         "text Label2 Record Min:  3.2 Mb    Record Max:  48.5 Mb",
                     }));
}

TEST_F(Windows, TheEndOfTheSessionSavesAndEndsAsTheCloseBoxDoes) {
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.sim.set_memory_status({112345678, 100000000});
    // Minimizing with the tray setting on gives the ending two things to deal with: a changed
    // state to save and a tray icon to remove.
    run.step([&] { ASSERT_TRUE(run.sim.minimize("Form1")); });
    run.step([&] { run.app.on_event(platform::Event::end_session()); });
    run.run();
    EXPECT_TRUE(run.ended);
    // Only the third setting differs from the file the run started with, because the window was
    // minimized at the end. The records stand, as 11.7 lies between them.
    EXPECT_EQ(read_ini(), " 3.2 \r\n 48.5 \r\n 1 \r\n 1 \r\n 0 \r\n");
    EXPECT_TRUE(run.sim.tray_icons().empty());
}

TEST_F(Windows, TheEndOfTheSessionWhileTheClosingSaveIsToldAddsNothing) {
    // A read-only file: the close box's save fails and says so. The end of the session arriving
    // while that message is open must not run the unload, and its save, a second time.
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Replaces the file's permissions with read-only ones, so the program can still load its
    // settings at the start but not save them. The user running the test must be bound by file
    // permissions for the save to fail.
    std::filesystem::permissions("tarnlow.ini", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
    ScriptedRun run;
    run.sim.set_memory_status({112345678, 100000000});
    // Counts whole entries equal to the text, over the log as it stands at the moment of the call,
    // so it can be asked again in a later step.
    const auto count = [&](const std::string& entry) {
        return std::count(run.recorder.log.begin(), run.recorder.log.end(), entry);
    };
    run.step([&] { ASSERT_TRUE(run.sim.press_close_box("Form1")); });
    run.step([&] {
        // The attempt is logged although it fails, which is what makes a second attempt countable.
        EXPECT_EQ(count("save tarnlow.ini"), 1);
        run.app.on_event(platform::Event::end_session());
    });
    run.step([&] {
        // Checked in a step of its own, after the event has been handled: one save and one
        // message, both from the close box.
        EXPECT_EQ(count("save tarnlow.ini"), 1);
        EXPECT_EQ(count("msgbox Tarnlow"), 1);
    });
    run.run();
    // Adds the write permission to those already there instead of replacing them, and only after
    // the run, since the save must fail for as long as the program is alive.
    std::filesystem::permissions("tarnlow.ini", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

}  // namespace
}  // namespace tarnlow::testing
