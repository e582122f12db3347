// Windows and controls of the Qt platform as the user meets them.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "fixture.h"

namespace tarnlow::qt::testing {
namespace {

using platform::ControlKind;
using platform::Event;
using platform::WindowId;

// Fixture for the tests below, which act on the real Qt widgets as a user would and read what the
// program is told from sink. Bounds given to platform count 15 units to a pixel, while Qt's
// geometry is in pixels, so a width of 3990 is expected back as 266.
class Widgets : public PlatformTest {
  protected:
    // Creates the main window, shows it and waits until it is exposed, so that a test starts with
    // a window that can paint and take clicks. The wait is checked with EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    WindowId shown_main_window() {
        const WindowId window = platform.create_window(main_window_spec());
        platform.set_window_visible(window, true);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(platform.window_widget(window)));
        return window;
    }
};

TEST_F(Widgets, OuterBoundsIncludeTheFrame) {
    const WindowId window = shown_main_window();
    QWidget* widget = platform.window_widget(window);
    // The window system may apply a move or a frame late, so the geometry is polled instead of
    // read once. The rectangle is the whole window with its frame, in pixels.
    EXPECT_TRUE(run_until([&] { return widget->frameGeometry() == QRect(91, 146, 266, 88); }))
        << "frame geometry " << widget->frameGeometry().x() << "," << widget->frameGeometry().y()
        << " " << widget->frameGeometry().width() << "x" << widget->frameGeometry().height();
    // In pixels this is 1365 / 15 = 91, 2190 / 15 = 146, 3990 / 15 = 266 and 1935 / 15 = 129: only
    // the height differs from the rectangle checked above.
    platform.set_window_bounds(window, {1365, 2190, 3990, 1935});
    EXPECT_TRUE(run_until([&] { return widget->frameGeometry().height() == 129; }));
    // Fixed size: the user can neither resize nor maximize it.
    EXPECT_EQ(widget->minimumSize(), widget->maximumSize());
}

// Follows one window through both stages of its frame: the assumed insets before it is shown, then
// the real ones. The outer size must stay at 255 by 71 pixels throughout, so it is the client area
// that has to give way when the insets change.
TEST_F(Widgets, ClientAreaIsWhatTheFrameLeavesAndTheFrameIsReported) {
    const WindowId window = platform.create_window(setup_spec());
    QWidget* widget = platform.window_widget(window);
    // Until the window manager's frame is known, a title bar and thin borders are assumed.
    const platform::FrameInsets assumed = platform.window_frame(window);
    // Insets are reported in the program's units, 15 to a pixel, so a title bar of 24 pixels reads
    // as 360.
    EXPECT_EQ(assumed.top, 24 * 15);
    // A widget's size leaves out the frame: 255 - 4 = 251 wide and 71 - 26 = 45 high. Of the 26,
    // the title bar takes 24 and the bottom border 2.
    EXPECT_EQ(widget->size(), QSize(255 - 4, 71 - 26));
    // For a top-level widget pos() includes the frame, so it is the outer corner that is compared
    // here.
    EXPECT_EQ(widget->pos(), QPoint(126, 344));

    platform.set_window_visible(window, true);
    ASSERT_TRUE(run_until([&] { return widget->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    // The offscreen platform's frame is another: the program hears of it once.
    ASSERT_TRUE(run_until([&] { return !sink.frames_changed.empty(); }));
    EXPECT_EQ(sink.frames_changed, std::vector<WindowId>{window});
    // Qt's own margins serve as the reference, so the test does not depend on the size of the
    // frame that the platform draws.
    const QMargins frame = widget->windowHandle()->frameMargins();
    const platform::FrameInsets known = platform.window_frame(window);
    EXPECT_EQ(known.left, frame.left() * 15);
    EXPECT_EQ(known.top, frame.top() * 15);
    EXPECT_EQ(known.bottom, frame.bottom() * 15);
    // The client area was sized for the assumed frame. Once the real one is known it has to be
    // resized, or the outer size would be off by the difference between the two frames.
    ASSERT_TRUE(run_until([&] { return widget->frameGeometry().size() == QSize(255, 71); }))
        << widget->frameGeometry().width() << "x" << widget->frameGeometry().height();
    EXPECT_EQ(widget->frameGeometry().topLeft(), QPoint(126, 344)) << "left and top kept";

    // Grown by the program to hold its controls: the client area grows by as much.
    platform.set_window_bounds(window, {1890, 5160, 3825 + 150, 1065 + 300});
    // 3975 / 15 = 265 and 1365 / 15 = 91, which is 10 and 20 pixels more than before.
    EXPECT_TRUE(run_until([&] { return widget->frameGeometry().size() == QSize(265, 91); }));
    platform.destroy_window(window);
}

TEST_F(Widgets, WindowThatWouldRunOffItsScreenIsMovedUntilItFits) {
    // The available geometry leaves out space the desktop reserves, such as a taskbar, and it need
    // not start at 0,0.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const WindowId window = platform.create_window(main_window_spec());
    QWidget* widget = platform.window_widget(window);
    // Placed so that its right and bottom edges lie 50 pixels beyond the screen's.
    const double left = (area.right() + 1 - 266 + 50) * 15.0;
    const double top = (area.bottom() + 1 - 88 + 50) * 15.0;
    platform.set_window_bounds(window, {left, top, 3990, 1320});
    // The position is read straight after the call, without run_until: the correction has to be
    // made within set_window_bounds, here on a window that was not shown yet.
    EXPECT_EQ(widget->pos(), QPoint(area.right() + 1 - 266, area.bottom() + 1 - 88));
    // And never past the left or top edge.
    platform.set_window_bounds(window, {-3000, -3000, 3990, 1320});
    // -3000 is 200 pixels left of and above the origin. The window is moved to the corner of the
    // available area, not simply to 0,0.
    EXPECT_EQ(widget->pos(), area.topLeft());
    platform.destroy_window(window);
}

TEST_F(Widgets, WindowFlagsFollowTheSpec) {
    auto main = main_window_spec();
    const auto main_flags = window_flags(main);
    // The window types share bits, and Qt::Dialog contains the bit of Qt::Window. A plain & with
    // Qt::Window would hold for both, so the whole type field is masked out and compared.
    EXPECT_EQ(main_flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(main_flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(main_flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(main_flags & Qt::WindowMaximizeButtonHint);

    platform::WindowDesc about;
    about.close_box = false;
    const auto about_flags = window_flags(about);
    EXPECT_EQ(about_flags & Qt::WindowType_Mask, Qt::Dialog);  // off the taskbar
    EXPECT_FALSE(about_flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about_flags & Qt::WindowMinimizeButtonHint);

    platform::WindowDesc host;
    host.border = platform::WindowBorder::none;
    EXPECT_TRUE(window_flags(host) & Qt::FramelessWindowHint);
}

// A frame reports a full left click made on its bare surface, and nothing else. The label is its
// child, so this also covers mouse events that Qt hands on from a child to its parent when the
// child ignores them.
TEST_F(Widgets, FrameTakesClicksOnItsOwnSurfaceOnly) {
    const WindowId window = shown_main_window();
    const auto frame =
        platform.create_control(window, control("Frame2", ControlKind::frame, {0, 0, 3975, 855}));
    const auto label = platform.create_control(
        window, control("Label1", ControlKind::label, {120, 240, 3645, 255}, frame, "Min: 1"));
    QWidget* frame_widget = platform.control_widget(frame);

    QTest::mouseClick(platform.control_widget(label), Qt::LeftButton);
    EXPECT_TRUE(sink.events.empty()) << "a click on the label reached the frame";

    // The point is bare frame: the label starts at x = 120 / 15 = 8 and ends at y = (240 + 255) /
    // 15 = 33, while the frame is 265 by 57 pixels.
    QTest::mouseClick(frame_widget, Qt::LeftButton, {}, QPoint(4, 45));
    ASSERT_EQ(sink.events.size(), 1U);
    EXPECT_EQ(sink.events[0].kind, Event::Kind::click);
    EXPECT_EQ(sink.events[0].window, window);
    EXPECT_EQ(sink.events[0].control, frame);

    // Pressed on the frame, released elsewhere: no click. A right click: none either.
    sink.events.clear();
    QTest::mousePress(frame_widget, Qt::LeftButton, {}, QPoint(4, 45));
    // x = 400 lies outside the frame, which is 265 pixels wide. The release still goes to the
    // frame, as it does for a real mouse that was pressed there, so the frame has to check the
    // position itself.
    QTest::mouseRelease(frame_widget, Qt::LeftButton, {}, QPoint(400, 45));
    QTest::mouseClick(frame_widget, Qt::RightButton, {}, QPoint(4, 45));
    EXPECT_TRUE(sink.events.empty());
}

// Stacking follows the order of creation. All three controls are children of the window and
// overlap, and childAt returns the topmost visible one.
TEST_F(Widgets, EachNewControlLiesAboveTheEarlierOnes) {
    const WindowId window = shown_main_window();
    const auto hidden = platform.create_control(
        window, control("Command4", ControlKind::button, {1680, 480, 255, 195}));
    const auto lower =
        platform.create_control(window, control("Frame1", ControlKind::frame, {0, 0, 3975, 615}));
    const auto upper =
        platform.create_control(window, control("Frame2", ControlKind::frame, {0, 0, 3975, 855}));
    QWidget* client = platform.window_widget(window);
    // The button covers x 112 to 128 and y 32 to 44, so its centre is 120,38. Both frames cover
    // that point, being 41 and 57 pixels high, and the one created last must win.
    const QPoint on_command4 = platform.control_widget(hidden)->geometry().center();
    EXPECT_EQ(client->childAt(on_command4), platform.control_widget(upper));
    // Away from the button only the two frames overlap, so this compares them with each other.
    EXPECT_EQ(client->childAt(QPoint(10, 10)), platform.control_widget(upper));
    (void)lower;
}

TEST_F(Widgets, CheckBoxReportsClicksAndShowsOnlyWhatTheProgramSets) {
    const WindowId window = shown_main_window();
    const auto check = platform.create_control(
        window, control("Check1", ControlKind::check_box, {120, 240, 1575, 255},
                        platform::ControlId::none, "Marquee Mode", 0));
    auto* box = static_cast<QCheckBox*>(platform.control_widget(check));
    EXPECT_EQ(box->text(), "Marquee Mode");

    platform.set_check_value(check, 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(sink.events.empty()) << "the program's own change is not reported";

    // A click is reported as a click; the box keeps what the program set until it sets more.
    for (const int value : {0, 1, 2}) {
        platform.set_check_value(check, value);
        sink.events.clear();
        // The point is near the left edge at half height, on the part of the box that reacts to
        // the mouse. The widget may be wider than its mark and text, and a click in the empty rest
        // would do nothing.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        ASSERT_EQ(sink.events.size(), 1U) << value;
        EXPECT_EQ(sink.events[0].kind, Event::Kind::click);
        EXPECT_EQ(sink.events[0].control, check);
        // The numbers cannot be cast to Qt::CheckState, which counts differently: the program's 1
        // is checked and 2 is greyed, while Qt has PartiallyChecked as 1 and Checked as 2.
        EXPECT_EQ(static_cast<int>(box->checkState()), value == 1   ? Qt::Checked
                                                       : value == 2 ? Qt::PartiallyChecked
                                                                    : Qt::Unchecked);
    }
    // Space is a click too.
    platform.set_check_value(check, 0);
    sink.events.clear();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_EQ(sink.events.size(), 1U);
    EXPECT_EQ(sink.events[0].kind, Event::Kind::click);
    EXPECT_FALSE(box->isChecked());
}

// Assistive tools call the accessible action interface and send no mouse or key events, so a
// platform that listened only for those would miss them. Both actions must arrive as the same
// click event that the mouse gives.
TEST_F(Widgets, ScreenReadersActionsReachTheProgramAsClicksDo) {
    const WindowId window = shown_main_window();
    const auto check = platform.create_control(
        window, control("Check1", ControlKind::check_box, {120, 240, 1575, 255},
                        platform::ControlId::none, "Marquee Mode", 0));
    auto spoken = control("Command1", ControlKind::button, {120, 600, 375, 255},
                          platform::ControlId::none, "?", 1);
    // The caption stays "?" on the screen, and only the accessible name differs from it.
    spoken.spoken_name = "About";
    const auto about = platform.create_control(window, spoken);
    QAccessibleInterface* box =
        QAccessible::queryAccessibleInterface(platform.control_widget(check));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->actionInterface(), nullptr);
    sink.events.clear();
    // A screen reader's Toggle, carried out by Qt as QAbstractButton::toggle(), not as a click.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(sink.events.size(), 1U);
    EXPECT_EQ(sink.events[0].kind, Event::Kind::click);
    EXPECT_EQ(sink.events[0].control, check);
    // The toggle would have checked the box, which was created unchecked. It must be back to that
    // state when doAction returns.
    EXPECT_FALSE(static_cast<QCheckBox*>(platform.control_widget(check))->isChecked())
        << "the program, not the box, decides what it holds";

    QAccessibleInterface* button =
        QAccessible::queryAccessibleInterface(platform.control_widget(about));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), "About") << "what a person hears for \"?\"";
    sink.events.clear();
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Qt presses the button as an animated click, which ends after a moment.
    QTRY_COMPARE(sink.events.size(), size_t{1});
    EXPECT_EQ(sink.events[0].kind, Event::Kind::click);
    EXPECT_EQ(sink.events[0].control, about);
}

TEST_F(Widgets, WindowsAreAFrameAndDialogsToAScreenReader) {
    const WindowId main = shown_main_window();
    // The second window is never shown: Qt makes the accessible interface on request, for hidden
    // widgets too.
    const WindowId setup = platform.create_window(setup_spec());
    QAccessibleInterface* frame =
        QAccessible::queryAccessibleInterface(platform.window_widget(main));
    QAccessibleInterface* dialog =
        QAccessible::queryAccessibleInterface(platform.window_widget(setup));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), "Setup");
}

// Tab order comes from the last argument of control, not from the order of creation. "Ok" has 1
// and the check box 4, so Tab must reach "Ok" first although the check box is created before it.
TEST_F(Widgets, NoControlHoldsTheFocusAtFirstAndTabSkipsTheHiddenButton) {
    const WindowId window = platform.create_window(setup_spec());
    // First in the tab order, and lying under the frame created after it: the logic says it
    // takes no focus.
    const auto hidden = platform.create_control(
        window, control("Command2", ControlKind::button, {1920, 240, 375, 255},
                        platform::ControlId::none, "Command2", 0));
    const auto frame =
        platform.create_control(window, control("Frame1", ControlKind::frame, {0, 0, 2535, 975},
                                                platform::ControlId::none, "Options", 3));
    auto check =
        control("Check1", ControlKind::check_box, {120, 240, 1575, 255}, frame, "Marquee Mode", 4);
    check.takes_focus = true;
    platform.create_control(window, check);
    auto ok_spec = control("Command3", ControlKind::button, {2640, 240, 1095, 255},
                           platform::ControlId::none, "Ok", 1);
    ok_spec.takes_focus = true;
    const auto ok = platform.create_control(window, ok_spec);

    platform.set_window_visible(window, true);
    QWidget* widget = platform.window_widget(window);
    ASSERT_TRUE(run_until([&] { return widget->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QWidget* hidden_button = platform.control_widget(hidden);
    // QApplication::focusWidget() gives a widget only while its window is active, so the checks
    // and key presses below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    // The window's own focusWidget() names the child that has or would get the focus, so it shows
    // a wrong initial choice directly.
    EXPECT_NE(widget->focusWidget(), hidden_button)
        << (widget->focusWidget() ? widget->focusWidget()->objectName().toStdString() : "none");
    EXPECT_NE(widget->focusWidget(), platform.control_widget(ok))
        << (widget->focusWidget() ? widget->focusWidget()->objectName().toStdString() : "none");

    // A stray Enter presses nothing.
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Enter);
    EXPECT_TRUE(sink.of_kind(Event::Kind::click).empty()) << "Enter pressed a button";
    auto* ok_button = static_cast<QPushButton*>(platform.control_widget(ok));
    // Inside a dialog Qt lets Enter press the default button, or an auto-default one, even when
    // the focus is elsewhere. Both properties must be off for Enter to act only on the button that
    // holds the focus.
    EXPECT_FALSE(ok_button->isDefault());
    EXPECT_FALSE(ok_button->autoDefault());

    // Tab goes to "Ok", never to the hidden button; there Enter presses it, as Space does.
    QTest::keyClick(widget, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), platform.control_widget(ok))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "none");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The sink is not cleared in this test, so a count of exactly 1 also confirms that the earlier
    // Enter keys added no click.
    EXPECT_TRUE(run_until([&] { return sink.of_kind(Event::Kind::click).size() == 1; }));
    // Only two controls ask for the focus, so four Tabs go past the end of the chain and round
    // again, where the hidden button with tab index 0 would come first.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), hidden_button);
    }
    // A control the logic hides while it holds the focus hands it to its window.
    platform.control_widget(ok)->setFocus();
    platform.set_control_takes_focus(ok, false);
    EXPECT_NE(QApplication::focusWidget(), platform.control_widget(ok));
}

// A covered control is hidden from assistive tools, and covering is kept for each control. A
// button is exposed only when neither it nor the frame around it is covered, so both have to be
// uncovered here.
TEST_F(Widgets, ACoveredControlIsNotShownToAScreenReaderUntilItIsUncovered) {
    const WindowId window = shown_main_window();
    auto panel = control("Frame1", ControlKind::frame, {0, 840, 3975, 615},
                         platform::ControlId::none, "", -1);
    panel.covered = true;
    const auto frame = platform.create_control(window, panel);
    auto setup = control("Command2", ControlKind::button, {120, 240, 975, 255}, frame, "Setup", 1);
    setup.covered = true;
    const auto button = platform.create_control(window, setup);
    auto reset = control("Command3", ControlKind::button, {1200, 240, 975, 255},
                         platform::ControlId::none, "Reset", 2);
    // "Reset" takes the focus so that the tab chain has another stop. Without one, the last check
    // could not tell a focus handed to the window from one that had nowhere else to go.
    reset.takes_focus = true;
    const auto other = platform.create_control(window, reset);
    // Asks for the accessible state anew on each call, so every check sees the effect of the calls
    // just before it.
    const auto invisible = [&](platform::ControlId id) {
        return QAccessible::queryAccessibleInterface(platform.control_widget(id))
            ->state()
            .invisible;
    };
    EXPECT_TRUE(invisible(frame));
    EXPECT_TRUE(invisible(button));
    EXPECT_FALSE(invisible(other));

    // The panel comes out: the frame shows and, uncovered after it, its button.
    platform.set_control_covered(frame, false);
    EXPECT_TRUE(invisible(button)) << "a covered control inside a frame that shows";
    platform.set_control_covered(button, false);
    platform.set_control_takes_focus(button, true);
    EXPECT_FALSE(invisible(frame));
    EXPECT_FALSE(invisible(button));

    // Covering the frame around the focused button hands the focus to the window, not to the
    // next control in the tab chain.
    QWidget* widget = platform.window_widget(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    platform.control_widget(button)->setFocus();
    // If the button did not hold the focus here, the check after the covering would say nothing
    // about handing it over.
    ASSERT_EQ(QApplication::focusWidget(), platform.control_widget(button));
    // Only the frame is covered. The button's own setting stays uncovered, yet it disappears with
    // its parent and has to give up the focus. Qt by itself would move the focus on to the next
    // widget in the chain.
    platform.set_control_covered(frame, true);
    EXPECT_TRUE(invisible(button));
    EXPECT_EQ(QApplication::focusWidget(), widget)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "none");
}

// Counts the paints a widget gets.
class PaintCounter final : public QObject {
  public:
    int paints = 0;

  protected:
    // Passes the event on to the base class, which returns false, so the watched widget still
    // paints as usual and is not disturbed by the counting.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The platform has to remember which controls have a change that is not painted yet. The steps
// cover a text set to the same value, a real change, a change Qt painted first, and a change made
// while the label is hidden.
TEST_F(Widgets, RepaintPaintsOnlyWhatChanged) {
    const WindowId window = shown_main_window();
    const auto label =
        platform.create_control(window, control("Label1", ControlKind::label, {120, 240, 3645, 255},
                                                platform::ControlId::none, "Min: 1"));
    QWidget* label_widget = platform.control_widget(label);
    QCoreApplication::processEvents();
    platform.repaint(window);  // whatever creating it left to paint
    QCoreApplication::processEvents();

    // The filter is a local that is destroyed before the window. Qt drops a destroyed filter
    // object by itself, so it need not be removed.
    PaintCounter counter;
    label_widget->installEventFilter(&counter);
    // The caption equals the one the label was created with, so neither form of repaint, for one
    // control or for the whole window, may cause a paint.
    platform.set_control_caption(label, "Min: 1");
    platform.repaint(window, label);
    platform.repaint(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "an unchanged text was painted";

    platform.set_control_caption(label, "Min: 2");
    platform.repaint(window, label);
    // No events are processed after the repaint, so the paint must have happened inside the call.
    // The test asks for at least one because Qt may paint more than once.
    EXPECT_GE(counter.paints, 1) << "a changed text was not painted at once";
    EXPECT_EQ(static_cast<QLabel*>(label_widget)->text(), "Min: 2");

    // A change Qt has painted by itself in the meantime is not painted again.
    platform.set_control_caption(label, "Min: 3");
    ASSERT_TRUE(run_until([&] { return counter.paints >= 2; }));
    // The number of paints so far is not fixed, so it is recorded, and the later checks only ask
    // whether it has grown.
    const int painted = counter.paints;
    platform.repaint(window);
    platform.repaint(window, label);
    EXPECT_EQ(counter.paints, painted);

    // A hidden control's change is painted when it is shown again, although the repaint that
    // came while it was hidden painted nothing.
    label_widget->hide();
    platform.set_control_caption(label, "Min: 4");
    platform.repaint(window);
    platform.repaint(window, label);
    EXPECT_EQ(counter.paints, painted);
    label_widget->show();
    ASSERT_TRUE(run_until([&] { return counter.paints > painted; }));
    EXPECT_EQ(static_cast<QLabel*>(label_widget)->text(), "Min: 4");
}

TEST_F(Widgets, CloseBoxAsksTheLogicAndTheWindowStays) {
    const WindowId window = shown_main_window();
    QWidget* widget = platform.window_widget(window);
    // close() sends the same close event as the title bar's button. The platform must refuse it
    // and report close_box, which leaves the decision to the program.
    widget->close();
    ASSERT_EQ(sink.events.size(), 1U);
    EXPECT_EQ(sink.events[0].kind, Event::Kind::close_box);
    EXPECT_EQ(sink.events[0].window, window);
    EXPECT_TRUE(widget->isVisible());
}

TEST_F(Widgets, OnlyTheUsersStateChangesAreReported) {
    const WindowId window = shown_main_window();
    QWidget* widget = platform.window_widget(window);

    // The window system confirms each state the program set; no confirmation is the user's.
    platform.set_window_state(window, platform::WindowState::minimized);
    // Events are processed after each change, so that every confirmation is delivered on its own
    // and has the chance to be mistaken for the user's.
    QCoreApplication::processEvents();
    platform.set_window_state(window, platform::WindowState::normal);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.of_kind(Event::Kind::state_changed).empty());

    // As the window manager does it for the user (on the offscreen platform, where a change
    // through Qt is as good as the window manager's).
    widget->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    // The window is minimized already, so this repeat is no change. Three calls therefore give two
    // reports, 1 for minimized and then 0 for normal.
    widget->setWindowState(Qt::WindowMinimized);
    widget->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    const auto changes = sink.of_kind(Event::Kind::state_changed);
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[0].value, 1);
    EXPECT_EQ(changes[1].value, 0);
    EXPECT_EQ(changes[0].window, window);
}

TEST_F(Widgets, AStateReportedForAHiddenWindowIsNoRestore) {
    // The start in the tray: shown minimized, hidden at once; then the window manager reports
    // the withdrawn window "not minimized".
    const WindowId window = platform.create_window(main_window_spec());
    QWidget* widget = platform.window_widget(window);
    // The state is set before the window is shown, so the window must come up minimized instead of
    // being minimized afterwards.
    platform.set_window_state(window, platform::WindowState::minimized);
    platform.set_window_visible(window, true);
    platform.set_window_visible(window, false);
    // The widget now says "not minimized" while the program's state is still minimized. The report
    // must neither reach the program nor overwrite that state, which is needed again when the
    // window is shown.
    widget->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.of_kind(Event::Kind::state_changed).empty());

    // Shown again (the tray went away), it is shown in the program's state, minimized.
    platform.set_window_visible(window, true);
    EXPECT_TRUE(widget->windowState() & Qt::WindowMinimized);
}

TEST_F(Widgets, ModalWindowBlocksTheOthersWhileTimersGoOn) {
    const WindowId main = shown_main_window();
    const auto button =
        platform.create_control(main, control("Command2", ControlKind::button, {120, 240, 975, 255},
                                              platform::ControlId::none, "Setup", 0));
    const auto timer = platform.create_timer(main, 20);

    platform::WindowDesc desc;
    desc.name = "Form2";
    desc.caption = "Setup";
    desc.bounds = {2000, 2000, 3825, 1065};
    const WindowId dialog = platform.create_window(desc);

    bool checked = false;
    // run_modal blocks, so the checks are queued beforehand and run inside its event loop. The
    // lambda may refer to locals because run_modal returns before they go out of scope.
    QTimer::singleShot(0, [&] {
        QWidget* dialog_widget = platform.window_widget(dialog);
        EXPECT_TRUE(dialog_widget->isVisible());
        EXPECT_EQ(QGuiApplication::modalWindow(), dialog_widget->windowHandle());
        // The description names no owner, so the platform has to tie the dialog to the main window
        // by itself.
        EXPECT_EQ(dialog_widget->windowHandle()->transientParent(),
                  platform.window_widget(main)->windowHandle());
        // A click through the window system on the main window's button is refused.
        QWidget* button_widget = platform.control_widget(button);
        // The click goes to the QWindow and not to the button, so it passes through the part of Qt
        // that applies modality. The button is a direct child of the window, so its geometry is
        // already in window coordinates.
        QTest::mouseClick(platform.window_widget(main)->windowHandle(), Qt::LeftButton, {},
                          button_widget->geometry().center());
        EXPECT_TRUE(sink.of_kind(Event::Kind::click).empty());
        checked = true;
    });
    // Only timer events end the dialog, and only once the checks have run and at least three have
    // been recorded. The dialog is destroyed from inside an event handler while its modal loop is
    // still running, and run_modal has to cope with that.
    sink.also = [&](const Event& event) {
        if (event.kind == Event::Kind::timer && checked &&
            sink.of_kind(Event::Kind::timer).size() >= 3) {
            platform.destroy_window(dialog);
        }
    };
    platform.run_modal(dialog);  // returns once the dialog is destroyed
    // The handler refers to locals of this test, while sink belongs to the fixture and outlives
    // them.
    sink.also = nullptr;
    EXPECT_TRUE(checked);
    EXPECT_EQ(platform.window_widget(dialog), nullptr);
    EXPECT_GE(sink.of_kind(Event::Kind::timer).size(), 3U);
    EXPECT_EQ(sink.of_kind(Event::Kind::timer)[0].timer, timer);
}

TEST_F(Widgets, MessageBoxIsAWarningWithOneOk) {
    shown_main_window();
    bool seen = false;
    // message_box returns only when the box is closed, so the inspection is queued first and runs
    // in the box's own event loop. The click at its end is what lets the call return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Tarnlow");
        // The tags must appear as typed. With Qt's automatic text format this string would be
        // taken for rich text and shown in bold, hence the check for plain text as well.
        EXPECT_EQ(box->text(), "Bummer... <b>not</b> markup");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButton(box->buttons()[0]), QMessageBox::Ok);
        seen = true;
        box->buttons()[0]->click();
    });
    platform.message_box("Bummer... <b>not</b> markup", "Tarnlow",
                         platform::message_box_exclamation_ok);
    EXPECT_TRUE(seen);
}

// Retry first and the default, Cancel second and the escape button, in every desktop's button
// order; the box returns the button that ended it.
TEST_F(Widgets, RetryCancelBoxHasRetryFirstAndReturnsTheButton) {
    shown_main_window();
    struct Case {
        const char* what;
        Qt::Key key;  // 0: click the second button
        platform::MessageBoxChoice choice;
    };
    const Case cases[] = {
        {"Return: the default", Qt::Key_Return, platform::MessageBoxChoice::retry},
        {"Escape", Qt::Key_Escape, platform::MessageBoxChoice::cancel},
        {"a click on Cancel", Qt::Key(0), platform::MessageBoxChoice::cancel},
    };
    // The lambda refers to the current case, which stays valid because message_box ends the box
    // before the loop moves on.
    for (const Case& c : cases) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            // findChildren does not return the buttons in the order they have on the screen, so
            // they are told apart by their text first and compared by position afterwards.
            const auto buttons = box->findChildren<QPushButton*>();
            ASSERT_EQ(buttons.size(), 2);
            QPushButton* retry = buttons[0]->text() == "&Retry" ? buttons[0] : buttons[1];
            QPushButton* cancel = retry == buttons[0] ? buttons[1] : buttons[0];
            EXPECT_EQ(cancel->text(), "Cancel");
            // Global coordinates make the comparison independent of how the buttons are nested in
            // the box's layout.
            EXPECT_LT(retry->mapToGlobal(QPoint()).x(), cancel->mapToGlobal(QPoint()).x())
                << "Retry is not first";
            EXPECT_EQ(box->defaultButton(), retry);
            if (c.key == Qt::Key(0)) {
                cancel->click();
            } else {
                // The key goes to the box and not to a button, so it tests which button the box
                // itself takes for Return and for Escape.
                QTest::keyClick(box, c.key);
            }
        });
        EXPECT_EQ(platform.message_box("The settings and records could not be saved.", "Tarnlow",
                                       platform::message_box_exclamation_retry_cancel),
                  c.choice)
            << c.what;
    }
}

TEST_F(Widgets, PopupMenuReturnsTheChosenIndexOrMinusOne) {
    // The menu's owner is never shown, so the menu has to open and take keys without a visible
    // window behind it.
    const WindowId owner = platform.create_window(main_window_spec());  // hidden
    const std::vector<std::string> items = {"&About", "-", "&Restore", "&Close"};
    struct Case {
        Qt::Key key;
        int chosen;
    };
    // Indices count from 0 and include the separator, so "&Restore" is 2 and not 1. Escape chooses
    // nothing and gives -1, which cannot be mistaken for "&About" at 0.
    for (const Case c : {Case{Qt::Key_R, 2}, Case{Qt::Key_A, 0}, Case{Qt::Key_Escape, -1}}) {
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            const auto actions = menu->actions();
            ASSERT_EQ(actions.size(), 4);
            EXPECT_TRUE(actions[1]->isSeparator());
            EXPECT_EQ(actions[2]->text(), "&Restore");
            QTest::keyClick(menu, c.key);  // the mnemonic, or Escape
        });
        EXPECT_EQ(platform.popup_menu(owner, items), c.chosen) << c.key;
    }
}

TEST_F(Widgets, ListBoxTakesLinesInOrder) {
    const WindowId window = shown_main_window();
    const auto list = platform.create_control(
        window, control("List1", ControlKind::list_box, {120, 240, 3000, 900}));
    platform.append_list_line(list, "first");
    // A blank line and an empty one must each take up a row of their own, neither skipped nor
    // merged, which is why three items are expected.
    platform.append_list_line(list, " ");
    platform.append_list_line(list, "");
    auto* widget = static_cast<QListWidget*>(platform.control_widget(list));
    ASSERT_EQ(widget->count(), 3);
    EXPECT_EQ(widget->item(0)->text(), "first");
    EXPECT_EQ(widget->item(1)->text(), " ");
}

// Destroying a window ends everything created in it. Handles are plain ids that the program may
// still hold, so a lookup with a gone one gives null and the setters do nothing.
TEST_F(Widgets, DestroyedWindowTakesItsControlsAndTimers) {
    const WindowId window = shown_main_window();
    const auto label =
        platform.create_control(window, control("Label1", ControlKind::label, {0, 0, 100, 100}));
    platform.create_timer(window, 10);
    platform.destroy_window(window);
    EXPECT_EQ(platform.window_widget(window), nullptr);
    EXPECT_EQ(platform.control_widget(label), nullptr);
    EXPECT_FALSE(platform.timers().armed()) << "a timer of the gone window still wakes";
    // Calls with gone handles are harmless.
    platform.set_control_caption(label, "x");
    platform.set_window_caption(window, "x");
    platform.repaint(window, label);
    // Processes events for 30 milliseconds, so that a timer that outlived its window would have
    // time to report.
    QTest::qWait(30);
    EXPECT_TRUE(sink.of_kind(Event::Kind::timer).empty());
}

TEST_F(Widgets, EndProgramExitsAtOnceWithSuccess) {
    // gtest runs the statement in a child process, so the exit ends that child and not the test
    // run. The call must end the process by itself with code 0, as a return from it would fail the
    // test.
    EXPECT_EXIT(platform.end_program(platform::exit_normal), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarnlow::qt::testing
