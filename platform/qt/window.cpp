#include "platform/qt/window.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/controls.h"
#include "platform/qt/qt_platform.h"

#include <xcb/xcb.h>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tarnlow::qt {

using platform::ControlId;
using platform::Event;
using platform::WindowId;

namespace {

// A control's or window's dirty flag, and the count of those set.
template <typename Item>
void set_dirty(Item& item, bool dirty, std::size_t& count) {
    if (item.dirty == dirty) {
        return;
    }
    item.dirty = dirty;
    if (dirty) {
        ++count;
    } else {
        --count;
    }
}

// The native handles handed out for the shell record: small numbers in ranges of their own,
// mapped back when the tray calls.
constexpr std::uint32_t window_handle_base = 0x0001'0000;
constexpr std::uint32_t icon_handle_base = 0x0002'0000;

}  // namespace

Units Units::of_screen(const QScreen* screen) {
    Units units;
    if (screen == nullptr) {
        return units;
    }
    const double dpi_x = screen->logicalDotsPerInchX();
    const double dpi_y = screen->logicalDotsPerInchY();
    if (dpi_x > 0) {
        units.twips_per_pixel_x = 1440.0 / dpi_x;
    }
    if (dpi_y > 0) {
        units.twips_per_pixel_y = 1440.0 / dpi_y;
    }
    return units;
}

int Units::x_pixels(double twips) const {
    return static_cast<int>(std::lround(twips / twips_per_pixel_x));
}

int Units::y_pixels(double twips) const {
    return static_cast<int>(std::lround(twips / twips_per_pixel_y));
}

QRect Units::pixels(const platform::Rect& twips) const {
    // Both edges are rounded, so neighbours that touch in twips touch in pixels too.
    const int left = x_pixels(twips.left);
    const int top = y_pixels(twips.top);
    const int right = x_pixels(twips.left + twips.width);
    const int bottom = y_pixels(twips.top + twips.height);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void clear_iconic_hint(QWidget& widget) {
    // Qt's X11 platform marks a window it minimizes while unmapped "initially iconic" in its
    // WM_HINTS and never takes that back: shown again normal after a start in the tray, the
    // window manager maps it minimized. The hint is set back to normal before the window is
    // mapped.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || widget.windowHandle() == nullptr) {
        return;  // not on X11 (Wayland, the tests' offscreen platform)
    }
    const auto window = static_cast<xcb_window_t>(widget.winId());
    constexpr std::uint32_t state_hint = 1U << 1;  // ICCCM StateHint
    constexpr std::uint32_t normal_state = 1;
    constexpr std::uint32_t iconic_state = 3;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
            nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 12) {
        return;
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    std::vector<std::uint32_t> hints(values, values + reply->value_len);
    if ((hints[0] & state_hint) == 0 || hints[2] != iconic_state) {
        return;
    }
    hints[2] = normal_state;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, static_cast<std::uint32_t>(hints.size()),
                        hints.data());
}

std::optional<QMargins> native_frame_extents(QWidget& widget) {
    // _NET_FRAME_EXTENTS, which the window manager sets on the framed window: left, right,
    // top, bottom, in the screen's own pixels.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || widget.windowHandle() == nullptr) {
        return std::nullopt;
    }
    static constexpr char name[] = "_NET_FRAME_EXTENTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, static_cast<xcb_window_t>(widget.winId()), atom->atom,
                             XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const auto side = [](std::uint32_t value) { return static_cast<int>(std::min(value, 1000U)); };
    return QMargins(side(values[0]), side(values[2]), side(values[1]), side(values[3]));
}

Qt::WindowFlags window_flags(const platform::WindowDesc& desc) {
    if (desc.border == platform::WindowBorder::none) {
        return Qt::Tool | Qt::FramelessWindowHint;
    }
    // A window kept off the taskbar is a dialog: desktops leave transient dialogs out of it.
    Qt::WindowFlags flags = desc.in_taskbar ? Qt::Window : Qt::Dialog;
    // The buttons are asked for by these hints. Openbox draws its theme's buttons whatever the
    // hints say; there a fixed size disables maximizing all the same.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (desc.close_box) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (desc.minimize_box) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (desc.maximize_box) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

WindowWidget::WindowWidget(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // The window manager's close request (close box, Alt+F4, `wmctrl -c`) is the logic's to
    // answer; it destroys the window or ends the program itself.
    event->ignore();
    if (on_close_box) {
        on_close_box();
    }
}

void WindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const bool minimized = (windowState() & Qt::WindowMinimized) != 0;
    if (programmatic_state) {
        reported_minimized = minimized;
        return;
    }
    // A window without a minimize box is never minimized by the user: the window manager
    // iconifies a dialog with its owner, and the platform shows it again with its owner.
    if (!can_minimize) {
        return;
    }
    // A hidden window cannot be minimized or restored by the user. Window managers report a
    // state for it all the same: right after a start in the tray (shown minimized, hidden at
    // once) openbox, xfwm4 and others send "not minimized" for the withdrawn window, which is
    // no restore and must not take the icon away.
    if (!isVisible()) {
        return;
    }
    // The window manager confirms a state the program set with a second change event of the
    // same state; only a real change is the user's.
    if (minimized != reported_minimized) {
        reported_minimized = minimized;
        if (on_user_state) {
            on_user_state(minimized);
        }
    }
}

void WindowWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame is known once the window is exposed, which only its QWindow hears of.
    if (!watching_window_ && windowHandle() != nullptr) {
        watching_window_ = true;
        windowHandle()->installEventFilter(this);
    }
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && on_frame_maybe_changed) {
        on_frame_maybe_changed();
    }
    return QWidget::eventFilter(watched, event);
}

bool WindowWidget::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (on_frame_maybe_changed) {
                on_frame_maybe_changed();
            }
            break;
        case QEvent::WindowActivate:
            if (on_frame_maybe_changed) {
                on_frame_maybe_changed();
            }
            if (on_activated) {
                on_activated();
            }
            break;
        default:
            break;
    }
    return handled;
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    // Keys no control took come here; function keys are the logic's.
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12 && event->modifiers() == Qt::NoModifier &&
        !event->isAutoRepeat() && on_function_key) {
        event->accept();
        on_function_key(key - Qt::Key_F1 + 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

Window::Window(const platform::WindowDesc& desc, const Units& units, QMargins assumed_frame)
    : desc_(desc),
      units_(units),
      widget_(new WindowWidget(window_flags(desc))),
      frame_(desc.border == platform::WindowBorder::none ? QMargins() : assumed_frame) {
    widget_->setObjectName(QString::fromStdString(desc.name));
    widget_->setWindowTitle(QString::fromStdString(desc.caption));
    set_bounds(desc.bounds);
}

Window::~Window() {
    if (widget_ != nullptr) {
        // The window may be going from inside one of its own event handlers.
        widget_->hide();
        widget_->deleteLater();
    }
}

void Window::delete_widget_now() {
    delete widget_.data();
}

void Window::set_bounds(const platform::Rect& outer) {
    outer_ = outer;
    apply_bounds();
}

QMargins Window::counted_frame() const {
    // Quirk: the window manager draws its frame at the desktop's own size whatever Qt's scale
    // (QT_SCALE_FACTOR, or Xft.dpi above 96), so in Qt's scaled pixels the frame is thinner
    // than the program's sizes allow for, and the client area Qt scales would be taller than
    // the designed one scaled: an empty band under the controls. The frame is counted in the
    // screen's own pixels, as it is drawn, so the client area is the designed one scaled.
    if (native_frame_) {
        return *native_frame_;
    }
    const double ratio = widget_ != nullptr ? widget_->devicePixelRatioF() : 1.0;
    const auto scaled = [ratio](int pixels) {
        return static_cast<int>(std::lround(pixels * ratio));
    };
    return QMargins(scaled(frame_.left()), scaled(frame_.top()), scaled(frame_.right()),
                    scaled(frame_.bottom()));
}

void Window::apply_bounds() {
    if (widget_ == nullptr) {
        return;
    }
    // The size is rounded as a whole, so a size of whole pixels stays whole wherever it lies.
    const QMargins counted = counted_frame();
    const QSize client = QSize(units_.x_pixels(outer_.width) - counted.left() - counted.right(),
                               units_.y_pixels(outer_.height) - counted.top() - counted.bottom())
                             .expandedTo(QSize(1, 1));
    // Fixed size: the window manager offers neither resizing nor maximizing.
    if (widget_->minimumSize() != client || widget_->maximumSize() != client) {
        widget_->setFixedSize(client);
    }
    // For a top-level widget, move() places the outer corner, frame included. The window
    // shown whole on the monitor it is placed on: moved left and up as far as it would run
    // off the monitor's right or bottom edge (a small screen at a large scale), and never
    // past its left or top edge.
    QPoint corner(units_.x_pixels(outer_.left), units_.y_pixels(outer_.top));
    const QSize shown = client.grownBy(frame_);
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - shown.width())));
        corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - shown.height())));
    }
    if (widget_->pos() != corner) {
        widget_->move(corner);
    }
}

bool Window::refit_to_frame() {
    if (widget_ == nullptr || desc_.border == platform::WindowBorder::none) {
        return false;
    }
    QWindow* handle = widget_->windowHandle();
    if (handle == nullptr || !widget_->isVisible() || !handle->isExposed()) {
        return false;
    }
    const QMargins frame = handle->frameMargins();
    // Qt's frame is in its scaled pixels, rounded; the window manager's own figure is exact.
    const std::optional<QMargins> native = native_frame_extents(*widget_);
    if (frame_known_ && frame == frame_ && native == native_frame_) {
        return false;
    }
    const QMargins before = counted_frame();
    frame_known_ = true;
    frame_ = frame;
    native_frame_ = native;
    if (counted_frame() == before) {
        return false;
    }
    apply_bounds();
    return true;
}

void Window::set_state(platform::WindowState state) {
    state_ = state;
    Qt::WindowStates qt_state =
        widget_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == platform::WindowState::minimized) {
        qt_state |= Qt::WindowMinimized;
    } else if (state == platform::WindowState::maximized) {
        qt_state |= Qt::WindowMaximized;
    }
    widget_->programmatic_state = true;
    widget_->setWindowState(qt_state);
    widget_->programmatic_state = false;
    // Qt sends no change event when it already held that state (the window manager's report
    // on the hidden window may have put it there): the program's state is the one reported.
    widget_->reported_minimized = state == platform::WindowState::minimized;
}

void Window::show() {
    // The window manager may have changed Qt's idea of the state while the window was hidden
    // (see changeEvent): it is shown in the state the program or the user last chose.
    const bool minimized = (widget_->windowState() & Qt::WindowMinimized) != 0;
    if (minimized != (state_ == platform::WindowState::minimized)) {
        set_state(state_);
    }
    if (state_ != platform::WindowState::minimized) {
        clear_iconic_hint(*widget_);
    }
    widget_->show();
}

void Window::add_tab_stop(QWidget* control, int tab_index) {
    tab_stops_.emplace_back(tab_index, control);
    std::stable_sort(tab_stops_.begin(), tab_stops_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Qt's tab chain follows the tab indexes. Quirk: Qt 6 leaves a widget that takes no focus
    // out of setTabOrder, yet the logic turns the focus of controls on and off as they show,
    // so each takes the focus while the chain is built.
    std::vector<Qt::FocusPolicy> policies;
    for (const auto& [index, widget] : tab_stops_) {
        policies.push_back(widget != nullptr ? widget->focusPolicy() : Qt::NoFocus);
        if (widget != nullptr) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
    }
    QWidget* previous = nullptr;
    for (const auto& [index, widget] : tab_stops_) {
        if (widget == nullptr) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
    for (std::size_t i = 0; i < tab_stops_.size(); ++i) {
        if (QWidget* widget = tab_stops_[i].second) {
            widget->setFocusPolicy(policies[i]);
        }
    }
}

WindowId QtPlatform::create_window(const platform::WindowDesc& desc) {
    const auto id = static_cast<WindowId>(next_window_++);
    auto window = std::make_unique<Window>(desc, units_, assumed_frame_);
    WindowWidget& widget = window->widget();
    window->icon_to_give = desc.icon;
    widget.setFont(layout_font());
    // The main window (on the taskbar) is a frame to a screen reader, the others dialogs.
    set_window_role(widget, desc.in_taskbar ? QAccessible::Window : QAccessible::Dialog);
    widget.on_close_box = [this, id] { deliver(Event::close_box(id)); };
    widget.on_user_state = [this, id](bool minimized) {
        const auto state =
            minimized ? platform::WindowState::minimized : platform::WindowState::normal;
        if (Window* found = find_window(id)) {
            found->note_user_state(state);
        }
        deliver(Event::state_changed(id, state));
    };
    widget.on_frame_maybe_changed = [this, id] { on_frame_maybe_changed(id); };
    widget.can_minimize = desc.minimize_box;
    widget.on_activated = [this, id] { on_activated(id); };
    widget.on_function_key = [this, id](int number) { deliver(Event::function_key(id, number)); };
    widget.installEventFilter(&paint_tracker_);
    window_of_widget_[&widget] = id;
    windows_.emplace(id, std::move(window));
    return id;
}

void QtPlatform::on_frame_maybe_changed(WindowId id) {
    Window* window = find_window(id);
    if (window == nullptr) {
        return;
    }
    if (window->refit_to_frame()) {
        // Later windows start from this frame, so they seldom need placing again.
        assumed_frame_ = window->frame();
        // The program places the window anew for the frame it now has.
        deliver(Event::frame_changed(id));
    }
}

void QtPlatform::destroy_window(WindowId id) {
    const auto found = windows_.find(id);
    if (found == windows_.end()) {
        return;
    }
    timers_.destroy_owned_by(id);
    for (auto it = controls_.begin(); it != controls_.end();) {
        if (it->second.window == id) {
            if (it->second.widget != nullptr) {
                it->second.widget->removeEventFilter(&paint_tracker_);
                control_of_widget_.erase(it->second.widget.data());
            }
            mark_painted(it->second);
            it = controls_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase(modal_stack_, id);
    if (found->second->modal_loop != nullptr) {
        found->second->modal_loop->quit();
    }
    // Leaving the map first: the widget goes when the event loop next runs, and no event of it
    // reaches the logic any more.
    auto window = std::move(found->second);
    mark_painted(*window);
    windows_.erase(found);
    window->widget().removeEventFilter(&paint_tracker_);
    window_of_widget_.erase(&window->widget());
    window->widget().on_close_box = nullptr;
    window->widget().on_user_state = nullptr;
    window->widget().on_frame_maybe_changed = nullptr;
    window->widget().on_activated = nullptr;
    window->widget().on_function_key = nullptr;
}

void QtPlatform::set_window_caption(WindowId id, std::string_view caption) {
    if (Window* window = find_window(id)) {
        // Qt sends a title to the window system only when it differs from the one shown.
        const QString title = to_qstring(caption);
        if (title != window->widget().windowTitle()) {
            window->widget().setWindowTitle(title);
            xlib_requests_.title_changed();
        }
    }
}

void QtPlatform::set_window_bounds(WindowId id, const platform::Rect& bounds) {
    if (Window* window = find_window(id)) {
        window->set_bounds(bounds);
        mark_dirty(*window);
    }
}

void QtPlatform::show_window(Window& window) {
    WindowWidget& widget = window.widget();
    if (widget.isVisible()) {
        return;
    }
    window.show();
    // The window's mapping goes to the X server now rather than when the event loop next
    // runs: the runtime may measure texts before then, and the first measure loads the
    // desktop's font (about 5 ms) that the window's appearance need not wait for. (A Wayland
    // surface appears with its first buffer, after the paint, either way.)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr) {
        xcb_flush(connection);
    }
    if (window.icon_to_give) {
        widget.setWindowIcon(icon(*window.icon_to_give));
        window.icon_to_give.reset();
    }
    // No control holds the focus when a window opens: a stray Enter presses nothing, and Tab
    // goes to the first control the user can see.
    widget.setFocus(Qt::OtherFocusReason);
    // A window that waits for a modal dialog comes back with it (see on_activated).
    if (!modal_stack_.empty() && modal_stack_.back() != find_id(widget)) {
        QTimer::singleShot(0, &widget, [this] { bring_modal_forward(); });
    }
}

platform::WindowId QtPlatform::find_id(const QWidget& widget) const {
    const auto found = window_of_widget_.find(&widget);
    return found == window_of_widget_.end() ? WindowId::none : found->second;
}

void QtPlatform::on_activated(WindowId id) {
    // Quirk: a window manager may give the focus to a window that waits for a modal dialog
    // (after a restore from the tray, the owner is mapped again and focused while its dialog
    // stays iconified with it, or behind it): the dialog is shown again above its owner and
    // given the focus, so keys reach it and the program never looks frozen.
    if (!modal_stack_.empty() && modal_stack_.back() != id) {
        QTimer::singleShot(0, &context_, [this] { bring_modal_forward(); });
    }
}

void QtPlatform::bring_modal_forward() {
    if (modal_stack_.empty()) {
        return;
    }
    Window* dialog = find_window(modal_stack_.back());
    if (dialog == nullptr || !dialog->widget().isVisible()) {
        return;
    }
    WindowWidget& widget = dialog->widget();
    if ((widget.windowState() & Qt::WindowMinimized) != 0) {
        widget.programmatic_state = true;
        widget.setWindowState(widget.windowState() & ~Qt::WindowMinimized);
        widget.programmatic_state = false;
    }
    widget.raise();
    widget.activateWindow();
}

void QtPlatform::set_window_visible(WindowId id, bool visible) {
    Window* window = find_window(id);
    if (window == nullptr) {
        return;
    }
    window->show_pending = false;
    if (!visible) {
        window->widget().hide();
        return;
    }
    const platform::WindowDesc& desc = window->desc();
    if (desc.in_taskbar || desc.border == platform::WindowBorder::none) {
        show_window(*window);
        return;
    }
    // A dialog is shown when the event loop next runs: the logic shows a form and then waits
    // on it modally, and a window that is to be modal must reach the window manager as one
    // (transient for its owner, modal state set) from its first mapping.
    window->show_pending = true;
    QTimer::singleShot(0, &window->widget(), [this, id] {
        if (Window* later = find_window(id); later != nullptr && later->show_pending) {
            later->show_pending = false;
            show_window(*later);
        }
    });
}

void QtPlatform::set_window_state(WindowId id, platform::WindowState state) {
    if (Window* window = find_window(id)) {
        window->set_state(state);
    }
}

void QtPlatform::set_window_icon(WindowId id, platform::IconId icon_id) {
    if (Window* window = find_window(id)) {
        if (window->widget().isVisible()) {
            window->widget().setWindowIcon(icon(icon_id));
        } else {
            window->icon_to_give = icon_id;
        }
    }
}

void QtPlatform::mark_dirty(Control& control) {
    set_dirty(control, true, dirty_controls_);
}

void QtPlatform::mark_painted(Control& control) {
    set_dirty(control, false, dirty_controls_);
}

void QtPlatform::mark_dirty(Window& window) {
    set_dirty(window, true, dirty_windows_);
}

void QtPlatform::mark_painted(Window& window) {
    set_dirty(window, false, dirty_windows_);
}

bool QtPlatform::PaintTracker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (const auto control = platform_.control_of_widget_.find(watched);
            control != platform_.control_of_widget_.end()) {
            if (Control* found = platform_.find_control(control->second)) {
                platform_.mark_painted(*found);
            }
        } else if (const auto window = platform_.window_of_widget_.find(watched);
                   window != platform_.window_of_widget_.end()) {
            if (Window* found = platform_.find_window(window->second)) {
                platform_.mark_painted(*found);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtPlatform::repaint(WindowId id, ControlId control_id) {
    if (dirty_windows_ == 0 && dirty_controls_ == 0) {
        return;  // the sampling tick's usual case: nothing of any window changed
    }
    Window* window = find_window(id);
    if (window == nullptr) {
        return;
    }
    // Paints now only what changed and Qt has not painted since; an unchanged window costs
    // nothing here. A repainted control is clean whether or not Qt painted it: a hidden or
    // covered widget paints nothing now, and Qt paints it itself when it is shown or uncovered.
    // Left dirty, it would be repainted on every tick for ever.
    if (control_id != ControlId::none) {
        Control* control = find_control(control_id);
        if (control != nullptr && control->window == id && control->dirty) {
            control->widget->repaint();
            mark_painted(*control);
        }
        return;
    }
    if (window->dirty) {
        window->widget().repaint();
        mark_painted(*window);
        return;
    }
    for (auto& [key, control] : controls_) {
        if (control.window == id && control.dirty && control.widget != nullptr) {
            control.widget->repaint();
            mark_painted(control);
        }
    }
}

std::uint32_t QtPlatform::native_window_handle(WindowId window) {
    return window_handle_base + static_cast<std::uint32_t>(window);
}

std::uint32_t QtPlatform::native_icon_handle(platform::IconId icon_id) {
    return icon_handle_base + 1 + static_cast<std::uint32_t>(icon_id);
}

platform::FrameInsets QtPlatform::window_frame(WindowId id) {
    const Window* window = find_window(id);
    if (window == nullptr) {
        return {};
    }
    const QMargins frame = window->counted_frame();
    return {units_.x_twips(frame.left()), units_.y_twips(frame.top()),
            units_.x_twips(frame.right()), units_.y_twips(frame.bottom())};
}

platform::ScreenMetrics QtPlatform::screen() {
    platform::ScreenMetrics metrics;
    metrics.twips_per_pixel_x = units_.twips_per_pixel_x;
    metrics.twips_per_pixel_y = units_.twips_per_pixel_y;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The primary monitor (a RandR monitor, one of several on one X screen), where the
        // program's windows are placed and centred.
        const QRect geometry = screen->geometry();
        metrics.left_twips = units_.x_twips(geometry.x());
        metrics.top_twips = units_.y_twips(geometry.y());
        metrics.width_twips = units_.x_twips(geometry.width());
        metrics.height_twips = units_.y_twips(geometry.height());
    }
    return metrics;
}

}  // namespace tarnlow::qt
