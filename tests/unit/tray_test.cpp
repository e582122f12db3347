// The tray host's record and calls to the shell, its notification handler, and the main
// window's tray side seen in the order of its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/unit/harness.h"
#include "tray/tray_icon_host.h"
#include "windows/main_window.h"

namespace tarnlow::testing {
namespace {

using platform::ShellMessage;
using platform::ShellRecord;

// Gives the value's four bytes, lowest first, whatever the byte order of the machine: 512 becomes
// 0, 2, 0, 0. The expected bytes are thus built without help from the code under test.
std::vector<std::uint8_t> le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The 88 bytes the shell must receive.
ShellRecord expected_record(std::uint32_t window, std::uint32_t icon, const std::string& tip) {
    std::vector<std::uint8_t> bytes;
    // Six fields of four bytes fill the first 24 bytes, so the tip starts at offset 24 and has the
    // remaining 64.
    for (const std::uint32_t field : {88u, window, 1u, 7u, 512u, icon}) {
        const auto b = le32(field);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    bytes.insert(bytes.end(), tip.begin(), tip.end());
    bytes.push_back(0);
    // Blanks fill what the tip leaves: for " 11.7 Mb" that is 24 + 8 + 1 = 33 bytes, then 55
    // blanks. A tip of 64 or more characters would lose its NUL here, so callers pass at most 63.
    bytes.resize(88, ' ');
    ShellRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

// A window of the program that takes the tray notifications, for the host to pass them to.
class Owner final : public Form, public TrayIconOwner {
  public:
    explicit Owner(Application& app) : Form(app, "Owner") {}
    std::vector<int> codes;
    std::function<void(int)> action;
    void TrayIconCallback(platform::MouseCode msg) override {
        // The code is noted before the action runs, so anything that got through during the action
        // would be listed after it.
        codes.push_back(static_cast<int>(msg));
        // Tests that need no reaction leave the action unset, and calling an empty std::function
        // would throw.
        if (action) {
            action(static_cast<int>(msg));
        }
    }

  protected:
    platform::WindowDesc desc() const override {
        platform::WindowDesc desc;
        desc.name = "Owner";
        return desc;
    }
};

// A window of the program without the callback.
class Plain final : public Form {
  public:
    // Being a Form, it is accepted by SetCallback at compile time. That it has no TrayIconOwner
    // part can show up only at run time.
    explicit Plain(Application& app) : Form(app, "Plain") {}

  protected:
    platform::WindowDesc desc() const override {
        platform::WindowDesc desc;
        desc.name = "Plain";
        return desc;
    }
};

// The host on its own, without the program's event loop.
class TrayHost : public ::testing::Test {
  protected:
    // The order of these members matters: the recorder wraps the simulator, the application runs
    // on the recorder, and the host and the owner both come from the application. They are built
    // in this order and destroyed in reverse.
    sim::SimPlatform sim;
    RecordingPlatform recorder{sim};
    Application app{recorder};
    frmTrayIcon& host = app.tray_icon_host();
    Owner owner{app};

    // The record carries the native handle and not the program's own window id, so the expected
    // value has to be looked up in the simulator.
    std::uint32_t host_handle() { return sim.native_window_handle(host.window()); }
    // Drops the records and keeps the kinds of call in order, for the tests that check only the
    // sequence.
    std::vector<ShellMessage> messages() const {
        std::vector<ShellMessage> out;
        for (const auto& call : recorder.shell_calls) {
            out.push_back(call.message);
        }
        return out;
    }
};

// SetCallback takes a window of the program and nothing else.
template <typename Argument>
constexpr bool takes_callback = requires(frmTrayIcon& host, Argument& ob) {
    // Nothing is called here: the expression only has to compile. The refusal must therefore lie
    // in SetCallback's signature, since an error inside a template's body would stop the build
    // instead of giving false.
    host.SetCallback(ob);
};
static_assert(takes_callback<Form1>);
static_assert(!takes_callback<int>);
static_assert(!takes_callback<std::string>);

// The other host tests build on this state: with IconIsOn false, the first Update(true) is an add.
TEST_F(TrayHost, StartsLoadedHiddenWithNoIconAndNoOwner) {
    EXPECT_TRUE(host.loaded());
    EXPECT_FALSE(host.visible());
    EXPECT_FALSE(host.IconIsOn);
    EXPECT_EQ(host.Owner, nullptr);
    EXPECT_EQ(host.caption(), "");
}

TEST_F(TrayHost, UpdateSendsTheEightyEightByteRecord) {
    host.set_caption(" 11.7 Mb");
    host.Update(true);
    ASSERT_EQ(recorder.shell_calls.size(), 1u);
    EXPECT_EQ(recorder.shell_calls[0].message, ShellMessage::add);
    // The whole record is compared, padding included, so a stray byte after the tip fails the test
    // as well.
    const ShellRecord expected =
        expected_record(host_handle(), sim.native_icon_handle(platform::IconId::host), " 11.7 Mb");
    EXPECT_EQ(recorder.shell_calls[0].record, expected);
    EXPECT_EQ(host.IconData, expected);  // kept in the host
    // The checks above cover the bytes sent; these cover what the simulated shell reads out of
    // them.
    ASSERT_EQ(sim.tray_icons().size(), 1u);
    EXPECT_EQ(sim.tray_icons()[0].tip, " 11.7 Mb");
    EXPECT_EQ(sim.tray_icons()[0].id, 1u);
    EXPECT_EQ(sim.tray_icons()[0].window, host_handle());
}

TEST_F(TrayHost, AnEmptyCaptionGivesAnEmptyTipWithTheTipFlagStillSet) {
    // No caption has been set, so the tip area is one NUL and 63 blanks, while the six fields
    // before it are the same as with a text.
    host.Update(true);
    EXPECT_EQ(recorder.shell_calls.at(0).record,
              expected_record(host_handle(), sim.native_icon_handle(platform::IconId::host), ""));
    EXPECT_EQ(sim.tray_icons().at(0).tip, "");
}

TEST_F(TrayHost, TheTipFollowsTheHostsIconAndCaption) {
    host.set_caption("a");
    host.Update(true);
    host.set_icon(platform::IconId::program);
    host.set_caption("bc");
    host.Update(true);
    // Call 1 is the second Update and already has both the new icon and the new caption. Had
    // either setter called the shell by itself, a half-changed record would stand at this index.
    EXPECT_EQ(
        recorder.shell_calls.at(1).record,
        expected_record(host_handle(), sim.native_icon_handle(platform::IconId::program), "bc"));
    EXPECT_EQ(sim.tray_icons().at(0).tip, "bc");
}

TEST_F(TrayHost, ALongCaptionIsCutSoTheTipStaysTerminated) {
    // The lengths lie on both sides of the limit: 62 and 63 fit whole, while 64, 65 and 200 are
    // cut to 63 because the last of the 64 bytes belongs to the NUL.
    for (const std::size_t length : {62u, 63u, 64u, 65u, 200u}) {
        const std::string caption(length, 'A');
        host.set_caption(caption);
        host.Update(true);
        // One host serves every length, so the first pass adds the icon and the later ones modify
        // it; the latest call is the one to look at.
        const ShellRecord& record = recorder.shell_calls.back().record;
        const std::string kept = caption.substr(0, std::min<std::size_t>(length, 63));
        EXPECT_EQ(record, expected_record(host_handle(),
                                          sim.native_icon_handle(platform::IconId::host), kept))
            << length;
        EXPECT_EQ(sim.tray_icons().at(0).tip, kept) << length;
    }
}

// IconIsOn makes the choice: false gives an add and sets it, true gives a modify.
TEST_F(TrayHost, UpdateTrueAddsOnceThenModifies) {
    host.Update(true);
    host.Update(true);
    host.Update(true);
    EXPECT_EQ(messages(), (std::vector<ShellMessage>{ShellMessage::add, ShellMessage::modify,
                                                     ShellMessage::modify}));
    EXPECT_TRUE(host.IconIsOn);
}

TEST_F(TrayHost, UpdateFalseDeletesOnlyAnIconThatIsOn) {
    // With no icon on, there is nothing to delete and the shell is not called at all.
    host.Update(false);
    EXPECT_TRUE(recorder.shell_calls.empty());
    host.set_caption(" 11.7 Mb");
    host.Update(true);
    host.Update(false);
    host.Update(false);
    EXPECT_EQ(messages(), (std::vector<ShellMessage>{ShellMessage::add, ShellMessage::remove}));
    EXPECT_FALSE(host.IconIsOn);
    // The delete carries the record as it stood: only size, window and id are set anew.
    EXPECT_EQ(recorder.shell_calls[1].record, recorder.shell_calls[0].record);
    EXPECT_TRUE(sim.tray_icons().empty());
    // Back on: an add again.
    host.Update(true);
    EXPECT_EQ(messages().back(), ShellMessage::add);
}

TEST_F(TrayHost, TheFlagFollowsTheCallsNotTheShell) {
    host.Update(true);
    // The shell loses the icon (it restarted, say); the host still believes it is on.
    platform::ShellRecord record = host.IconData;
    // This goes straight to the simulator, past the recorder and the host, so neither of them
    // learns of the removal.
    sim.shell_notify_icon(ShellMessage::remove, record);
    EXPECT_TRUE(host.IconIsOn);
    host.Update(true);
    EXPECT_EQ(messages().back(), ShellMessage::modify);
}

TEST_F(TrayHost, PassesButtonCodesToTheOwnerAndNothingElse) {
    host.SetCallback(owner);
    EXPECT_EQ(host.Owner, &owner);
    host.Update(true);
    // The codes passed on are 513 to 518, both ends included. 512 and 519 are the nearest ones
    // outside and must be dropped.
    for (const int code : {0, 1, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520, 1024}) {
        // True here says only that the notification was delivered: it is also returned for the
        // codes the host then drops.
        ASSERT_TRUE(sim.tray_notify(code));
    }
    EXPECT_EQ(owner.codes, (std::vector<int>{513, 514, 515, 516, 517, 518}));
}

TEST_F(TrayHost, DropsANotificationThatArrivesWhileACallbackRuns) {
    host.SetCallback(owner);
    host.Update(true);
    owner.action = [&](int code) {
        // Only 516 sends more notifications, so the plain 513 at the end runs without nesting.
        if (code == 516) {  // as if the owner's menu were open
            sim.tray_notify(516);
            sim.tray_notify(513);
        }
    };
    sim.tray_notify(516);
    // The two nested notifications are lost and not queued: neither turns up here nor after the
    // next one. That the later 513 gets through shows that the host takes notifications again once
    // the callback has returned.
    EXPECT_EQ(owner.codes, (std::vector<int>{516}));
    sim.tray_notify(513);
    EXPECT_EQ(owner.codes, (std::vector<int>{516, 513}));
}

TEST_F(TrayHost, AMissingOwnerOrOneWithoutTheCallbackIsIgnored) {
    host.Update(true);
    // The owner is still null at this point; the next case has an owner, but one that lacks the
    // callback.
    EXPECT_NO_THROW(sim.tray_notify(513));
    Plain plain(app);
    host.SetCallback(plain);
    EXPECT_NO_THROW(sim.tray_notify(513));
    host.SetCallback(owner);
    sim.tray_notify(513);
    EXPECT_EQ(owner.codes, (std::vector<int>{513}));
}

TEST(FillTip, WritesTheTextOneNulThenBlanks) {
    ShellRecord record{};
    fill_tip(record, " 11.7 Mb");
    const std::string tip(record.begin() + 24, record.end());
    // The tip area is 64 bytes: 8 of text, 1 NUL and 55 blanks.
    EXPECT_EQ(tip, std::string(" 11.7 Mb") + '\0' + std::string(55, ' '));
    // The same record is filled again on purpose: the shorter text must leave nothing of the
    // longer one behind its NUL.
    fill_tip(record, "");
    EXPECT_EQ(std::string(record.begin() + 24, record.end()), '\0' + std::string(63, ' '));
    // The record started out zeroed, so any other value in the first 24 bytes would have been
    // written by fill_tip.
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(record[i], 0) << "byte " << i << " is no part of the tip";
    }
}

// --- The main window's tray side, in the order of its calls ---------------------------------

using MainWindowTray = InTempDir;

// Only the entries of the kinds given, in order.
std::vector<std::string> only(const std::vector<std::string>& log,
                              const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& entry : log) {
        for (const auto& prefix : prefixes) {
            // A search from position 0 backwards can match only at the start, so this tests for a
            // prefix. The break keeps an entry that fits two prefixes from being listed twice.
            if (entry.rfind(prefix, 0) == 0) {
                out.push_back(entry);
                break;
            }
        }
    }
    return out;
}

TEST_F(MainWindowTray, ALeftPressRestoresThenRemovesTheIconOnce) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    // Steps are only queued here and run inside run.run(). An ASSERT that fails in a step leaves
    // that step's lambda, not the whole test.
    run.step([&] { ASSERT_TRUE(run.sim.minimize("Form1")); });
    run.step([&] {
        // Minimizing has already logged a state change and an icon of its own; clearing leaves
        // just what the press causes.
        run.recorder.log.clear();
        ASSERT_TRUE(run.sim.tray_notify(513));
    });
    run.run();
    // The window's state is set first and the icon goes before the window is shown. A single
    // "shell 2" means one removal.
    EXPECT_EQ(only(run.recorder.log, {"state Form1", "visible Form1", "shell"}),
              (std::vector<std::string>{"state Form1 0", "shell 2", "visible Form1 1"}));
}

TEST_F(MainWindowTray, RestoreFromTheMenuRemovesTheIconFirst) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] { ASSERT_TRUE(run.sim.minimize("Form1")); });
    // The menu opened here is still waiting when the next step runs, which is how that step can
    // look at it and choose an item.
    run.step([&] { ASSERT_TRUE(run.sim.tray_notify(516)); });
    run.step([&] {
        // The menu pops up from the main window, hidden as it is.
        const auto* menu = run.sim.innermost(sim::SimPlatform::Wait::Kind::menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->window, run.app.form1().window());
        EXPECT_FALSE(run.sim.find_window(menu->window)->visible);
        run.recorder.log.clear();
        ASSERT_TRUE(run.sim.choose_menu_item("Restore"));
    });
    run.step([] {});
    run.run();
    // Unlike after a left press, the icon goes before the state changes.
    EXPECT_EQ(only(run.recorder.log, {"state Form1", "visible Form1", "shell"}),
              (std::vector<std::string>{"shell 2", "state Form1 0", "visible Form1 1"}));
}

TEST_F(MainWindowTray, MinimizingInTrayModeAddsTheIconThenHidesTheWindow) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] {
        run.recorder.log.clear();
        ASSERT_TRUE(run.sim.minimize("Form1"));
        // The icon comes first, so the user is at no moment without both window and icon.
        EXPECT_EQ(only(run.recorder.log, {"visible Form1", "shell"}),
                  (std::vector<std::string>{"shell 0", "visible Form1 0"}));
        // The icon put in the tray is the main window's own.
        const auto& record = run.recorder.shell_calls.back().record;
        // The window in the record is the host's, so notifications go to the host and not to
        // Form1. The tip is still empty because no sample has been taken yet.
        EXPECT_EQ(record,
                  expected_record(run.sim.native_window_handle(run.app.tray_icon_host().window()),
                                  run.sim.native_icon_handle(platform::IconId::program), ""));
    });
    run.step([&] {
        // 112345678 less 100000000 is 12345678 bytes, or 11.77 when divided by 1048576. The tip
        // says 11.7, so the figure is cut and not rounded.
        run.sim.set_memory_status({112345678, 100000000});
        run.sim.advance(500);
        EXPECT_EQ(run.recorder.shell_calls.back().message, ShellMessage::modify);
        EXPECT_EQ(run.sim.tray_icons().at(0).tip, " 11.7 Mb");
    });
    run.run();
}

TEST_F(MainWindowTray, CloseFromTheMenuSavesThenRemovesTheIconThenEnds) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] { ASSERT_TRUE(run.sim.minimize("Form1")); });
    run.step([&] { ASSERT_TRUE(run.sim.tray_notify(516)); });
    run.step([&] {
        run.recorder.log.clear();
        ASSERT_TRUE(run.sim.choose_menu_item("Close"));
    });
    run.run();
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(only(run.recorder.log, {"save", "shell"}),
              (std::vector<std::string>{"save tarnlow.ini", "shell 2"}));
    EXPECT_TRUE(run.sim.tray_icons().empty());
    // The third value has gone from 0 to 1 because the program was closed while in the tray; a
    // file with 1 there makes the next start go to the tray.
    EXPECT_EQ(read_ini(), " 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n");
}

TEST_F(MainWindowTray, WithoutANotificationAreaMinimizingStaysOnTheTaskbar) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    // Switched off before the run starts, so the program never sees a tray at its start.
    run.sim.set_notification_area(false);
    run.sim.set_memory_status({112345678, 100000000});
    run.step([&] {
        ASSERT_TRUE(run.sim.minimize("Form1"));
        const Form1& form = run.app.form1();
        EXPECT_TRUE(form.visible());
        EXPECT_EQ(form.window_state(), platform::WindowState::minimized);
        EXPECT_TRUE(run.sim.tray_icons().empty());
        run.sim.advance(1000);
        // The tick still writes the figure to both captions, the window's and the host's, though
        // there is no icon to show it.
        EXPECT_EQ(run.sim.find_window("Form1")->caption, " 11.7 Mb");
        EXPECT_EQ(run.app.tray_icon_host().caption(), " 11.7 Mb");
        EXPECT_TRUE(run.sim.tray_icons().empty());
        EXPECT_TRUE(run.recorder.shell_calls.empty());
        // A tray that appears meanwhile gets no icon from the sampling tick: the window stays
        // on the taskbar until the user minimizes it again.
        run.sim.set_notification_area(true);
        run.sim.advance(1000);
        EXPECT_TRUE(run.sim.tray_icons().empty());
        EXPECT_TRUE(run.recorder.shell_calls.empty());
    });
    run.step([&] { ASSERT_TRUE(run.sim.restore("Form1")); });
    run.run();
}

TEST_F(MainWindowTray, StartingInTheTrayWithoutANotificationAreaShowsTheWindowMinimized) {
    write_ini(" 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.sim.set_notification_area(false);
    run.step([&] {
        EXPECT_TRUE(run.sim.find_window("Form1")->visible);
        // The third value asks for a start in the tray. With no tray the window is minimized but
        // visible, so the user can still reach it.
        EXPECT_EQ(run.sim.find_window("Form1")->state, platform::WindowState::minimized);
        EXPECT_TRUE(run.sim.restore("Form1"));
    });
    run.run();
    EXPECT_TRUE(run.recorder.shell_calls.empty());
}

// --- The notification area going away and coming back ---------------------------------------

TEST_F(MainWindowTray, ATrayThatGoesAwayGivesTheWindowBackToTheTaskbarUntilMinimizedAgain) {
    write_ini(" 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.sim.set_memory_status({112345678, 100000000});
    // Looks the window up anew for each check, so the checks see its present state.
    const auto form1 = [&] { return run.sim.find_window("Form1"); };
    run.step([&] {
        // Confirms the starting point, hidden with one icon, without which the checks below would
        // prove nothing.
        ASSERT_FALSE(form1()->visible);
        ASSERT_EQ(run.sim.tray_icons().size(), 1u);
        run.sim.set_notification_area(false);
        // Minimized on the taskbar, as when there is no tray at the start.
        EXPECT_TRUE(form1()->visible);
        EXPECT_EQ(form1()->state, platform::WindowState::minimized);
        // The flag must be cleared along with the tray: left true, the next minimize would send a
        // modify for an icon that no longer exists.
        EXPECT_FALSE(run.app.tray_icon_host().IconIsOn);
        run.sim.set_notification_area(true);
        run.sim.advance(2000);
        EXPECT_TRUE(run.sim.tray_icons().empty()) << "no icon until the user minimizes again";
        EXPECT_TRUE(form1()->visible);
        EXPECT_EQ(form1()->caption, " 11.7 Mb");
    });
    run.step([&] { ASSERT_TRUE(run.sim.restore("Form1")); });
    run.step([&] {
        EXPECT_TRUE(run.sim.tray_icons().empty());
        ASSERT_TRUE(run.sim.minimize("Form1"));
        EXPECT_EQ(run.sim.tray_icons().size(), 1u);
        EXPECT_FALSE(form1()->visible);
    });
    run.run();
}

TEST_F(MainWindowTray, ATrayGoingAwayOrComingWhileTheWindowIsShownChangesNothing) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] {
        run.recorder.log.clear();
        run.sim.set_notification_area(false);
        run.sim.set_notification_area(true);
        // Neither change may touch the window or the shell while the window is shown; the minimize
        // that follows must still find the tray.
        EXPECT_TRUE(only(run.recorder.log, {"state Form1", "visible Form1", "shell"}).empty());
        ASSERT_TRUE(run.sim.minimize("Form1"));
        EXPECT_EQ(run.sim.tray_icons().size(), 1u);
    });
    run.run();
}

TEST_F(MainWindowTray, ARestoreReportedWhileInTheTrayShowsTheWindow) {
    // Some desktops report a restore of the hidden window (a task list that kept it): the
    // window must not end up hidden with its icon gone.
    write_ini(" 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] {
        // The event is handed to the application directly, as a desktop would report it, without
        // the simulator restoring the window first.
        run.app.on_event(platform::Event::state_changed(run.app.form1().window(),
                                                        platform::WindowState::normal));
        EXPECT_TRUE(run.sim.find_window("Form1")->visible);
        EXPECT_TRUE(run.sim.tray_icons().empty());
    });
    run.step([&] { ASSERT_TRUE(run.sim.press_close_box("Form1")); });
    run.run();
    // The third value is now 0, since the window was on screen when it was closed.
    EXPECT_EQ(read_ini(), " 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
}

// --- The menu a D-Bus tray host draws itself --------------------------------------------------

TEST_F(MainWindowTray, TheHostsOwnMenuHasTheTrayMenusItemsAndActsAsThePopUp) {
    struct Case {
        std::string item;
        bool ended;
        bool visible;
        std::string modal;
    };
    for (const Case& c : {Case{"About", false, false, "Form3"}, Case{"Restore", false, true, ""},
                          Case{"Close", true, false, ""}}) {
        SCOPED_TRACE(c.item);
        // Written anew for each case, because a run that ends through Close saves the file.
        write_ini(" 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n");
        ScriptedRun run;
        run.step([&] {
            // The separator is no item to choose, so the simulator refuses it and the run goes on.
            EXPECT_FALSE(run.sim.choose_host_menu_item("Dash1"));
            ASSERT_TRUE(run.sim.choose_host_menu_item(c.item));
        });
        run.step([&] {
            // About opens Form3 while the main window stays hidden; Restore shows the window and
            // leaves no dialog open.
            EXPECT_EQ(run.sim.modal_name(), c.modal);
            EXPECT_EQ(run.sim.find_window("Form1")->visible, c.visible);
        });
        run.run();
        EXPECT_EQ(run.ended, c.ended);
        if (c.ended) {
            EXPECT_EQ(read_ini(), " 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n");
        }
    }
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    ScriptedRun shown;
    // The window starts on screen here, so there is no icon, no host menu to choose from, and the
    // program is not ended.
    shown.step([&] { EXPECT_FALSE(shown.sim.choose_host_menu_item("Close")) << "no icon"; });
    shown.run();
    EXPECT_FALSE(shown.ended);
}

}  // namespace
}  // namespace tarnlow::testing
