// The notification-icon records carried to Qt's tray icon, and the shell's callbacks back.
#include <QSystemTrayIcon>
#include <QTimer>
#include <csignal>
#include <string>

#include "fixture.h"
#include "platform/qt/signals.h"
#include "platform/shell_record.h"

namespace tarnlow::qt::testing {
namespace {

namespace sr = platform::shell_record;
using platform::Event;
using platform::ShellMessage;
using platform::WindowId;

// Starts each test with a host window and no icon. Records and lookups name an icon by the host's
// native handle and the id 1, so record(), icon() and the activate calls must keep the same pair.
class TrayTest : public PlatformTest {
  protected:
    TrayTest() {
        platform::WindowDesc desc;
        desc.name = "frmTrayIcon";
        desc.border = platform::WindowBorder::none;
        desc.icon = platform::IconId::host;
        host = platform.create_window(desc);
    }

    // The flags say which fields count, but every field is filled in whatever they are. A test can
    // thus leave out a flag and show that the value beside it is ignored.
    platform::ShellRecord record(const std::string& tip, std::uint32_t flags = sr::flag_message |
                                                                               sr::flag_icon |
                                                                               sr::flag_tip) {
        platform::ShellRecord r{};
        sr::write_u32(r, sr::cb_size_offset, 88);
        sr::write_u32(r, sr::window_offset, platform.native_window_handle(host));
        sr::write_u32(r, sr::id_offset, 1);
        sr::write_u32(r, sr::flags_offset, flags);
        sr::write_u32(r, sr::callback_message_offset, 512);
        sr::write_u32(r, sr::icon_offset, platform.native_icon_handle(platform::IconId::program));
        // The record starts as zeros and the last tip byte is never written, so the text always
        // ends in a zero. " 11.7 Mb" fills bytes 0 to 7 and byte 8 stays 0; a longer tip is cut at
        // tip_size - 1.
        for (std::size_t i = 0; i < tip.size() && i < sr::tip_size - 1; ++i) {
            r[sr::tip_offset + i] = static_cast<std::uint8_t>(tip[i]);
        }
        return r;
    }

    // Gives null when there is no such icon. Tests look it up again for each check instead of
    // keeping a pointer across a remove.
    const QSystemTrayIcon* icon() {
        return platform.tray().find(platform.native_window_handle(host), 1);
    }

    WindowId host{};
};

TEST_F(TrayTest, AddModifyDeleteShowRefreshAndHideTheIcon) {
    // Changing or deleting an icon that is not there does nothing, as in the real shell.
    platform.shell_notify_icon(ShellMessage::modify, record(" 1.0 Mb"));
    platform.shell_notify_icon(ShellMessage::remove, record(""));
    EXPECT_EQ(icon(), nullptr);

    platform.shell_notify_icon(ShellMessage::add, record(" 11.7 Mb"));
    ASSERT_NE(icon(), nullptr);
    EXPECT_TRUE(icon()->isVisible());
    EXPECT_EQ(icon()->toolTip(), " 11.7 Mb");
    EXPECT_FALSE(icon()->icon().isNull());
    EXPECT_EQ(icon()->contextMenu(), nullptr) << "a host could show a second menu";

    // A second add of the same icon fails and changes nothing.
    platform.shell_notify_icon(ShellMessage::add, record(" 99.0 Mb"));
    EXPECT_EQ(icon()->toolTip(), " 11.7 Mb");

    platform.shell_notify_icon(ShellMessage::modify, record(" 12.0 Mb"));
    EXPECT_EQ(icon()->toolTip(), " 12.0 Mb");
    // Without the tip flag the tip stays.
    platform.shell_notify_icon(ShellMessage::modify, record("ignored", sr::flag_icon));
    EXPECT_EQ(icon()->toolTip(), " 12.0 Mb");

    platform.shell_notify_icon(ShellMessage::remove, record(""));
    EXPECT_EQ(icon(), nullptr);
    // Adding again under the same handle and id works only if the remove really freed them;
    // otherwise this would be refused as a second add.
    platform.shell_notify_icon(ShellMessage::add, record(""));
    ASSERT_NE(icon(), nullptr);
    EXPECT_EQ(icon()->toolTip(), "") << "an empty caption gives an empty tip";
}

TEST_F(TrayTest, ActivationsReachTheRecordsWindowAsMouseCodes) {
    platform.shell_notify_icon(ShellMessage::add, record(" 1 Mb"));
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        int code;  // 0: nothing is sent
    };
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, 513},
        {QSystemTrayIcon::Context, 516},
        {QSystemTrayIcon::DoubleClick, 515},
        {QSystemTrayIcon::MiddleClick, 0},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count of one below can't include an earlier activation's
        // event.
        sink.events.clear();
        platform.tray().activate(platform.native_window_handle(host), 1, c.reason);
        // activate() only queues the callback. The sink must still be empty here, and the event
        // arrives once processEvents runs: Trigger then gives one shell_callback for the host with
        // value 513.
        EXPECT_TRUE(sink.events.empty()) << "delivered inside Qt's own handling";
        QCoreApplication::processEvents();
        if (c.code == 0) {
            EXPECT_TRUE(sink.events.empty()) << c.reason;
            continue;
        }
        ASSERT_EQ(sink.events.size(), 1U) << c.reason;
        EXPECT_EQ(sink.events[0].kind, Event::Kind::shell_callback);
        EXPECT_EQ(sink.events[0].window, host);
        EXPECT_EQ(sink.events[0].value, c.code);
    }
}

TEST_F(TrayTest, NoCallbackWithoutAMessageOrAWindow) {
    // The record still holds 512 as its callback message, but without flag_message that number
    // must not be used.
    platform.shell_notify_icon(ShellMessage::add, record(" 1 Mb", sr::flag_icon | sr::flag_tip));
    platform.tray().activate(platform.native_window_handle(host), 1, QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.events.empty()) << "no callback message was given";

    // The modify supplies the message the add left out, so the silence checked below can come only
    // from the window being gone.
    platform.shell_notify_icon(ShellMessage::modify, record(" 1 Mb"));
    platform.tray().activate(platform.native_window_handle(host), 1, QSystemTrayIcon::Trigger);
    // Destroyed after the activation and before the events are processed, so the callback is still
    // pending when its window goes.
    platform.destroy_window(host);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.events.empty()) << "the callback reached a destroyed window";
}

class SessionEnd : public ::testing::TestWithParam<int> {};

TEST_P(SessionEnd, SignalReachesTheEventLoop) {
    int ends = 0;
    {
        const SessionEndWatcher watcher([&] { ++ends; });
        // raise() returns only after the signal's handler has run, so a callback made directly
        // from the handler would already show in the next check. The watcher has to exist first,
        // since the default action of these signals ends the process.
        std::raise(GetParam());
        EXPECT_EQ(ends, 0) << "ran inside the signal handler";
        EXPECT_TRUE(run_until([&] { return ends > 0; }, 2000));
    }
    // Checked after the watcher is gone: the wait above stops at the first call, so this also
    // rules out a second one made on destruction.
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(SessionEndByQt, QuittingTheEventLoopEndsTheSession) {
    // Qt quits its event loop when the session manager tells the program to go.
    int ends = 0;
    const SessionEndWatcher watcher([&] { ++ends; });
    // A quit before exec() starts would have no effect, so it is posted to run as the loop's first
    // work.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace tarnlow::qt::testing
