// The simulated platform on its own: the virtual clock and its timers, yields, nested waits and
// the hit test that decides what a click can reach.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/shell_record.h"
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {
namespace {

using platform::ControlId;
using platform::Event;
using platform::TimerId;
using platform::WindowId;

// Logs each event as "NAME@T" and runs an optional action for it.
class Sink final : public platform::EventSink {
  public:
    // Registers itself as the simulator's sink for its whole life. The simulator holds a plain
    // pointer, so the destructor must clear it while the simulator still exists.
    explicit Sink(SimPlatform& sim) : sim_(sim) { sim_.set_event_sink(this); }
    ~Sink() { sim_.set_event_sink(nullptr); }

    // Windows, timers and controls share this one map and the one below, keyed by the bare number
    // of their id. Two objects with the same number would overwrite each other's name.
    std::map<std::uint32_t, std::string> names;
    std::map<std::uint32_t, std::function<void()>> actions;
    std::vector<std::string> log;

    // Picks the id that the event is about, logs its name with the clock, then runs the action
    // stored under the same id. Kinds other than timer and click, shell callbacks among them, are
    // logged under their window.
    void on_event(const Event& event) override {
        std::uint32_t key = 0;
        switch (event.kind) {
            case Event::Kind::timer:
                key = static_cast<std::uint32_t>(event.timer);
                break;
            case Event::Kind::click:
                key = static_cast<std::uint32_t>(event.control);
                break;
            default:
                key = static_cast<std::uint32_t>(event.window);
        }
        std::string entry = names.count(key) ? names[key] : std::string("?");
        if (event.kind == Event::Kind::shell_callback) {
            entry += " code" + std::to_string(event.value);
        }
        // The entry goes in before the action runs, so events delivered during a nested wait or
        // yield land after the event that caused them.
        log.push_back(entry + "@" + std::to_string(sim_.now()));
        if (actions.count(key)) {
            actions[key]();
        }
    }

  private:
    SimPlatform& sim_;
};

class SimTest : public ::testing::Test {
  protected:
    // Must stay declared before the sink: members are destroyed in reverse order, and the sink's
    // destructor still calls the simulator.
    SimPlatform sim;
    Sink sink{sim};

    // Creates a window and shows it at once, because a hidden window takes no clicks. Its name is
    // both what click() looks up and what the log prints.
    WindowId window(const std::string& name) {
        platform::WindowDesc desc;
        desc.name = name;
        desc.bounds = {0, 0, 6000, 6000};
        desc.minimize_box = true;
        desc.in_taskbar = true;
        const WindowId id = sim.create_window(desc);
        sim.set_window_visible(id, true);
        sink.names[static_cast<std::uint32_t>(id)] = name;
        return id;
    }
    TimerId timer(WindowId owner, int interval, const std::string& name) {
        const TimerId id = sim.create_timer(owner, interval);
        sink.names[static_cast<std::uint32_t>(id)] = name;
        return id;
    }
    // Without a parent the control sits directly on the window. Creation order matters to callers:
    // a later sibling lies in front of an earlier one.
    ControlId control(WindowId owner, const std::string& name, platform::Rect bounds,
                      ControlId parent = ControlId::none,
                      platform::ControlKind kind = platform::ControlKind::button) {
        platform::ControlDesc desc;
        desc.name = name;
        desc.kind = kind;
        desc.parent = parent;
        desc.bounds = bounds;
        const ControlId id = sim.create_control(owner, desc);
        sink.names[static_cast<std::uint32_t>(id)] = name;
        return id;
    }
};

TEST_F(SimTest, TimersTickAtWholeMultiplesOfTheirIntervalFromTheirStart) {
    const WindowId w = window("W");
    timer(w, 300, "A");
    sim.advance(250);
    timer(w, 100, "B");  // starts at 250
    // Ends at 1000, short of B's next tick at 1050 and A's at 1200. B counts from its own start,
    // so it ticks at 350 and 450, not at 300 and 400.
    sim.advance(750);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"A@300", "B@350", "B@450", "B@550", "A@600",
                                                  "B@650", "B@750", "B@850", "A@900", "B@950"}));
    EXPECT_EQ(sim.now(), 1000u);
}

TEST_F(SimTest, TicksDueAtTheSameInstantRunInCreationOrder) {
    const WindowId w = window("W");
    timer(w, 200, "A");
    timer(w, 100, "B");
    timer(w, 200, "C");
    // At 200 all three are due and run as A, B, C: creation order decides, not the shorter
    // interval. At 100 and 300 only B is due.
    sim.advance(400);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"B@100", "A@200", "B@200", "C@200", "B@300",
                                                  "A@400", "B@400", "C@400"}));
}

TEST_F(SimTest, AdvancingByLessThanAnIntervalTicksNothingButKeepsTheClock) {
    const WindowId w = window("W");
    timer(w, 500, "A");
    sim.advance(499);
    EXPECT_TRUE(sink.log.empty());
    // Brings the clock to exactly 500; a tick due at the very end of an advance is delivered in
    // that advance.
    sim.advance(1);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"A@500"}));
    // The clock still stands on the instant of the last tick, and that tick must not be delivered
    // twice.
    sim.advance(0);
    EXPECT_EQ(sink.log.size(), 1u);
}

TEST_F(SimTest, AYieldRunsOnlyWhatIsDueAndNeverReentersARunningTimer) {
    const WindowId w = window("W");
    const TimerId a = timer(w, 200, "A");
    timer(w, 100, "B");
    int yields = 0;
    sink.actions[static_cast<std::uint32_t>(a)] = [&] {
        ++yields;
        sim.yield();  // B@200 is due now; B@300 and A itself are not
        sink.log.push_back("A done@" + std::to_string(sim.now()));
    };
    // At 200 A runs first, being older, and its yield delivers B@200 inside A's handler. The outer
    // advance must then not deliver B@200 again.
    sim.advance(200);
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"B@100", "A@200", "B@200", "A done@200"}));
    EXPECT_EQ(sim.now(), 200u);
}

TEST_F(SimTest, ATickThatFallsDueWhileItsHandlerRunsIsNotDelivered) {
    // A nested wait inside a tick's handler lets the clock run on; that timer's own ticks in
    // that time are dropped, not delivered in a burst afterwards.
    const WindowId w = window("W");
    const TimerId a = timer(w, 100, "A");
    timer(w, 100, "B");
    bool nested = false;
    // Runs inside A@100. The nested advance delivers B at 100, 200, 300 and 400, while A's own
    // ticks at 200, 300 and 400 fall due and are lost. The flag stops A@500 from waiting again.
    sink.actions[static_cast<std::uint32_t>(a)] = [&] {
        if (!nested) {
            nested = true;
            sim.advance(350);  // to 450
        }
    };
    // Asks for 100 but returns with the clock at 450, where the nested advance left it.
    sim.advance(100);
    // Gives any tick of A that was held back a chance to show up; the log proves that there is
    // none.
    sim.yield();
    sim.advance(50);  // to 500
    EXPECT_EQ(sink.log, (std::vector<std::string>{"A@100", "B@100", "B@200", "B@300", "B@400",
                                                  "A@500", "B@500"}));
    EXPECT_EQ(sim.now(), 500u);  // the outer wait never takes the clock back
}

TEST_F(SimTest, AnAsleepTimerKeepsItsGrid) {
    const WindowId w = window("W");
    const TimerId a = timer(w, 100, "A");
    sim.set_timer_asleep(a, true);
    sim.advance(350);
    EXPECT_TRUE(sink.log.empty());
    // Woken at 350, the timer next ticks at 400, not at 450: sleep drops the ticks at 100, 200 and
    // 300 but does not restart the interval.
    sim.set_timer_asleep(a, false);
    sim.advance(150);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"A@400", "A@500"}));
}

TEST_F(SimTest, ADestroyedTimerOrWindowTicksNoMore) {
    const WindowId w = window("W");
    const WindowId v = window("V");
    const TimerId a = timer(w, 100, "A");
    timer(v, 100, "B");
    sim.advance(100);
    sim.destroy_timer(a);
    // B is never destroyed by itself; it stops because the window that owns it goes.
    sim.destroy_window(v);
    sim.advance(300);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"A@100", "B@100"}));
}

TEST_F(SimTest, ScreenIs1024By768PixelsAt15Twips) {
    const platform::ScreenMetrics screen = sim.screen();
    // 1024 * 15 = 15360 and 768 * 15 = 11520.
    EXPECT_EQ(screen.width_twips, 15360);
    EXPECT_EQ(screen.height_twips, 11520);
    EXPECT_EQ(screen.twips_per_pixel_x, 15);
    EXPECT_EQ(screen.twips_per_pixel_y, 15);
}

TEST_F(SimTest, HitTestReachesOnlyWhatShows) {
    const WindowId w = window("W");
    const ControlId back =
        control(w, "Back", {0, 0, 1000, 600}, ControlId::none, platform::ControlKind::frame);
    const ControlId inside = control(w, "Inside", {100, 100, 200, 200}, back);
    // Spans 900 to 1300 across while its frame ends at 1000, so a strip 100 wide is left to show.
    const ControlId clipped = control(w, "Clipped", {900, 100, 400, 200}, back);
    // Covers 700 to 900 down and 100 to 300 across, which lies wholly within Front's 650 to 1050
    // and 0 to 1000.
    const ControlId buried = control(w, "Buried", {100, 700, 200, 200});
    const ControlId front =
        control(w, "Front", {0, 650, 1000, 400}, ControlId::none, platform::ControlKind::frame);
    control(w, "Outside", {2000, 0, 200, 200}, back);  // entirely beyond its frame
    EXPECT_TRUE(sim.shows_surface(back));              // partly covered by its children
    EXPECT_TRUE(sim.shows_surface(inside));
    EXPECT_TRUE(sim.shows_surface(clipped));  // the part inside the frame shows
    EXPECT_FALSE(sim.shows_surface(buried));  // under a later sibling
    EXPECT_TRUE(sim.shows_surface(front));
    EXPECT_TRUE(sim.click("W", "Inside"));
    EXPECT_TRUE(sim.click("W", "Back"));
    EXPECT_FALSE(sim.click("W", "Buried"));
    EXPECT_FALSE(sim.click("W", "Outside"));
    // An unknown control or window name is a plain false, like a covered control, and logs
    // nothing.
    EXPECT_FALSE(sim.click("W", "Nothing"));
    EXPECT_FALSE(sim.click("Nowhere", "Inside"));
    EXPECT_EQ(sink.log, (std::vector<std::string>{"Inside@0", "Back@0"}));

    // Moving the cover away uncovers it.
    sim.set_control_bounds(front, {0, 2000, 1000, 400});
    EXPECT_TRUE(sim.click("W", "Buried"));
    // A child entirely covered by its own frame's sibling in front is covered too.
    sim.set_control_bounds(front, {0, 0, 1000, 600});
    // Front now has exactly Back's bounds, so nothing of Back or of its children is left to hit.
    EXPECT_FALSE(sim.click("W", "Inside"));
    (void)inside;
    (void)clipped;
}

TEST_F(SimTest, HiddenWindowsTakeNoClicks) {
    const WindowId w = window("W");
    control(w, "Button", {0, 0, 100, 100});
    sim.set_window_visible(w, false);
    EXPECT_FALSE(sim.click("W", "Button"));
    sim.set_window_visible(w, true);
    EXPECT_TRUE(sim.click("W", "Button"));
}

TEST_F(SimTest, ACheckBoxClickIsAClickThatLeavesTheValueToTheProgram) {
    const WindowId w = window("W");
    const ControlId box =
        control(w, "Box", {0, 0, 100, 100}, ControlId::none, platform::ControlKind::check_box);
    for (const int value : {0, 1, 2}) {
        // Each of the three values is set before the click and must read the same after it; the
        // click is only reported as an event.
        sim.set_check_value(box, value);
        sim.click("W", "Box");
        EXPECT_EQ(sim.find_control(box)->value, value);
    }
    EXPECT_EQ(sink.log, (std::vector<std::string>{"Box@0", "Box@0", "Box@0"}));
}

// Scripted input for the nested waits.
class Steps final : public Input {
  public:
    std::vector<std::function<void()>> steps;
    std::size_t done = 0;
    // Called by a nested wait whenever it needs input. When the steps run out it throws, so a wait
    // that fails to end unwinds the test instead of asking forever.
    void next() override {
        if (done == steps.size()) {
            throw ProgramEnded{};
        }
        // The count moves on before the step runs, so a step that opens a wait of its own would
        // continue with the following step.
        steps[done++]();
    }
};

TEST_F(SimTest, AModalWaitTakesInputUntilItsWindowGoesAndTimersGoOn) {
    Steps input;
    // The simulator keeps a pointer to a local object and outlives it, hence the reset to null at
    // the end of the test.
    sim.set_input(&input);
    const WindowId main = window("Main");
    const WindowId dialog = window("Dialog");
    control(main, "Button", {0, 0, 100, 100});
    control(dialog, "Ok", {0, 0, 100, 100});
    timer(main, 100, "T");
    input.steps = {
        [&] { EXPECT_EQ(sim.modal_name(), "Dialog"); },
        [&] { EXPECT_FALSE(sim.click("Main", "Button")); },  // behind the modal window
        [&] { EXPECT_TRUE(sim.click("Dialog", "Ok")); },
        [&] { sim.advance(250); },
        [&] { sim.destroy_window(dialog); },
    };
    // Returns once the fifth step destroys the dialog. A count of exactly five shows that no more
    // input was asked for after that.
    sim.run_modal(dialog);
    EXPECT_EQ(input.done, 5u);
    EXPECT_EQ(sim.modal_name(), "");
    EXPECT_TRUE(sim.click("Main", "Button"));
    EXPECT_EQ(sink.log, (std::vector<std::string>{"Ok@0", "T@100", "T@200", "Button@250"}));
    sim.set_input(nullptr);
}

TEST_F(SimTest, AMessageBoxHoldsAllInputUntilOk) {
    Steps input;
    sim.set_input(&input);
    const WindowId main = window("Main");
    control(main, "Button", {0, 0, 100, 100});
    input.steps = {
        [&] {
            const auto* box = sim.innermost(SimPlatform::Wait::Kind::message_box);
            // A failed ASSERT leaves only this lambda, not the test, but it does keep the null
            // pointer from being read below.
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->title, "Title");
            EXPECT_EQ(box->text, "Text");
            EXPECT_EQ(box->style, 48);
            EXPECT_EQ(sim.modal_name(), "MsgBox");
        },
        [&] { EXPECT_FALSE(sim.click("Main", "Button")); },
        [&] { EXPECT_FALSE(sim.choose_menu_item("-")); },
        [&] { EXPECT_TRUE(sim.press_ok()); },
    };
    // The text comes before the title here. The box reports itself as "MsgBox" through
    // modal_name(), whatever its title.
    sim.message_box("Text", "Title", 48);
    EXPECT_EQ(input.done, 4u);
    EXPECT_FALSE(sim.press_ok());
    EXPECT_EQ(sim.innermost(SimPlatform::Wait::Kind::message_box), nullptr);
    sim.set_input(nullptr);
}

TEST_F(SimTest, APopupMenuIsChosenByItsNameWithoutMnemonics) {
    Steps input;
    sim.set_input(&input);
    const WindowId main = window("Main");
    const std::vector<std::string> items{"&About", "-", "&Restore", "&Close"};
    input.steps = {
        [&] { EXPECT_FALSE(sim.choose_menu_item("Dash1")); },
        [&] { EXPECT_FALSE(sim.choose_menu_item("&Restore")); },
        [&] { EXPECT_FALSE(sim.press_ok()); },
        [&] { EXPECT_TRUE(sim.choose_menu_item("Restore")); },
    };
    // The result is the index in the list with the separator counted: About 0, separator 1,
    // Restore 2. The refused names before it leave the menu open.
    EXPECT_EQ(sim.popup_menu(main, items), 2);
    // Four steps are already used up, so the added one is the next to run. Choosing the separator
    // closes the menu, but the result is -1, not its index 1.
    input.steps.push_back([&] { EXPECT_TRUE(sim.choose_menu_item("-")); });
    EXPECT_EQ(sim.popup_menu(main, items), -1);
    EXPECT_FALSE(sim.choose_menu_item("About"));
    sim.set_input(nullptr);
}

TEST_F(SimTest, EndProgramUnwindsAndStopsEverything) {
    const WindowId w = window("W");
    timer(w, 100, "A");
    // The call does not return: it throws, and the test catches that here. By then the windows are
    // gone, and the later advance delivers no tick.
    EXPECT_THROW(sim.end_program(platform::exit_normal), ProgramEnded);
    EXPECT_TRUE(sim.ended());
    EXPECT_EQ(sim.find_window("W"), nullptr);
    sim.advance(500);
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(SimTest, TheShellKeepsIconsByWindowAndIdAndLogsEveryCall) {
    const WindowId w = window("W");
    namespace record = platform::shell_record;
    platform::ShellRecord data{};
    record::write_u32(data, record::cb_size_offset, 88);
    // Ties the icon to W by its native handle, which is how a notification on the icon comes back
    // as an event for that window.
    record::write_u32(data, record::window_offset, sim.native_window_handle(w));
    record::write_u32(data, record::id_offset, 1);
    record::write_u32(data, record::flags_offset, 7);
    record::write_u32(data, record::callback_message_offset, 512);
    // The rest of the record is zero from its initialisation, so the tip reads as this single
    // character.
    data[record::tip_offset] = 'a';
    using platform::ShellMessage;
    sim.shell_notify_icon(ShellMessage::modify, data);  // not there: nothing changes
    EXPECT_TRUE(sim.tray_icons().empty());
    EXPECT_FALSE(sim.tray_notify(513));
    sim.shell_notify_icon(ShellMessage::add, data);
    data[record::tip_offset] = 'b';
    sim.shell_notify_icon(ShellMessage::add, data);  // already there: nothing changes
    ASSERT_EQ(sim.tray_icons().size(), 1u);
    EXPECT_EQ(sim.tray_icons()[0].tip, "a");
    sim.shell_notify_icon(ShellMessage::modify, data);
    EXPECT_EQ(sim.tray_icons()[0].tip, "b");
    // The code passed in arrives as the event's value and is logged as "code516".
    EXPECT_TRUE(sim.tray_notify(516));
    EXPECT_EQ(sink.log, (std::vector<std::string>{"W code516@0"}));
    sim.shell_notify_icon(ShellMessage::remove, data);
    sim.shell_notify_icon(ShellMessage::remove, data);
    EXPECT_TRUE(sim.tray_icons().empty());
    // Two modifies, two adds and two removes: the calls that changed nothing are logged as well.
    EXPECT_EQ(sim.shell_log().size(), 6u);
    EXPECT_FALSE(sim.tray_notify(513));
}

}  // namespace
}  // namespace tarnlow::sim
