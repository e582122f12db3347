#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/atomic_file.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/controls.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/icons.h"

namespace tarnlow::qt {

namespace {

using platform::ControlId;
using platform::Event;
using platform::WindowId;

// The native handles handed out for the shell record: small numbers in ranges of their own,
// mapped back when the tray calls.
constexpr std::uint32_t window_handle_base = 0x0001'0000;
constexpr std::uint32_t icon_handle_base = 0x0002'0000;

// What a window manager's frame is assumed to be until the first window is framed: a title
// bar and thin borders. Every window is fitted again to its real frame once it is shown.
constexpr QMargins typical_frame(2, 24, 2, 2);

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::size_t icon_index(platform::IconId icon) {
    return static_cast<std::size_t>(icon) % 3;
}

}  // namespace

QtPlatform::QtPlatform()
    : units_(Units::of_screen(QGuiApplication::primaryScreen())),
      assumed_frame_(typical_frame),
      timers_(
          [this](platform::TimerId timer, WindowId owner) { deliver(Event::tick(timer, owner)); }),
      tray_(Tray::Hooks{
          [this](std::uint32_t handle) {
              for (const auto id :
                   {platform::IconId::program, platform::IconId::host, platform::IconId::setup}) {
                  if (native_icon_handle(id) == handle) {
                      return icon(id);
                  }
              }
              return QIcon();
          },
          [this](std::uint32_t window, platform::MouseCode code) { tray_callback(window, code); },
          [this](bool available) { deliver(Event::notification_area(available)); },
          [this](int index) { deliver(Event::tray_menu_chosen(tray_menu_owner_, index)); }}) {
    // The main window is hidden while in the tray: that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    install_window_roles();
    for (const auto id :
         {platform::IconId::program, platform::IconId::host, platform::IconId::setup}) {
        icons_[icon_index(id)] = make_icon(id);
    }
}

QtPlatform::~QtPlatform() {
    tray_.remove_all();
    controls_.clear();
    for (auto& [id, window] : windows_) {
        window->delete_widget_now();
    }
}

void QtPlatform::set_event_sink(platform::EventSink* sink) {
    sink_ = sink;
}

void QtPlatform::deliver(const Event& event) {
    if (sink_ != nullptr) {
        sink_->on_event(event);
    }
}

Window* QtPlatform::find_window(WindowId window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second.get();
}

QtPlatform::Control* QtPlatform::find_control(ControlId control) {
    const auto found = controls_.find(control);
    if (found == controls_.end() || found->second.widget == nullptr) {
        return nullptr;
    }
    return &found->second;
}

QWidget* QtPlatform::window_widget(WindowId window) const {
    Window* found = find_window(window);
    return found == nullptr ? nullptr : &found->widget();
}

QWidget* QtPlatform::control_widget(ControlId control) const {
    const auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : found->second.widget.data();
}

const QIcon& QtPlatform::icon(platform::IconId icon) {
    return icons_[icon_index(icon)];
}

// -- Windows ---------------------------------------------------------------------------------

WindowId QtPlatform::create_window(const platform::WindowDesc& desc) {
    const auto id = static_cast<WindowId>(next_window_++);
    auto window = std::make_unique<Window>(desc, units_, assumed_frame_);
    WindowWidget& widget = window->widget();
    widget.setWindowIcon(icon(desc.icon));
    widget.setFont(layout_font());
    // The main window (on the taskbar) is a frame to a screen reader, the others dialogs.
    set_window_role(widget, desc.in_taskbar ? QAccessible::Window : QAccessible::Dialog);
    widget.on_close_box = [this, id] { deliver(Event::close_box(id)); };
    widget.on_user_state = [this, id](bool minimized) {
        deliver(Event::state_changed(
            id, minimized ? platform::WindowState::minimized : platform::WindowState::normal));
    };
    widget.on_frame_maybe_changed = [this, id] { on_frame_maybe_changed(id); };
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
    if (const auto frame = window->refit_to_frame()) {
        // Later windows start from this frame, so they seldom need fitting again.
        assumed_frame_ = *frame;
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
    windows_.erase(found);
    window->widget().removeEventFilter(&paint_tracker_);
    window_of_widget_.erase(&window->widget());
    window->widget().on_close_box = nullptr;
    window->widget().on_user_state = nullptr;
    window->widget().on_frame_maybe_changed = nullptr;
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
        window->dirty = true;
    }
}

void QtPlatform::show_window(Window& window) {
    WindowWidget& widget = window.widget();
    if (widget.isVisible()) {
        return;
    }
    window.show();
    // No control holds the focus when a window opens: a stray Enter presses nothing, and Tab
    // goes to the first control the user can see.
    widget.setFocus(Qt::OtherFocusReason);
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
        window->widget().setWindowIcon(icon(icon_id));
    }
}

void QtPlatform::mark_dirty(Control& control) {
    control.dirty = true;
}

bool QtPlatform::PaintTracker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (const auto control = platform_.control_of_widget_.find(watched);
            control != platform_.control_of_widget_.end()) {
            if (Control* found = platform_.find_control(control->second)) {
                found->dirty = false;
            }
        } else if (const auto window = platform_.window_of_widget_.find(watched);
                   window != platform_.window_of_widget_.end()) {
            if (Window* found = platform_.find_window(window->second)) {
                found->dirty = false;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtPlatform::repaint(WindowId id, ControlId control_id) {
    Window* window = find_window(id);
    if (window == nullptr) {
        return;
    }
    // Paints now only what changed and Qt has not painted since; an unchanged window costs
    // nothing here.
    if (control_id != ControlId::none) {
        Control* control = find_control(control_id);
        if (control != nullptr && control->window == id && control->dirty) {
            control->widget->repaint();
        }
        return;
    }
    if (window->dirty) {
        window->widget().repaint();
        return;
    }
    for (auto& [key, control] : controls_) {
        if (control.window == id && control.dirty && control.widget != nullptr) {
            control.widget->repaint();
        }
    }
}

std::uint32_t QtPlatform::native_window_handle(WindowId window) {
    return window_handle_base + static_cast<std::uint32_t>(window);
}

std::uint32_t QtPlatform::native_icon_handle(platform::IconId icon_id) {
    return icon_handle_base + 1 + static_cast<std::uint32_t>(icon_id);
}

QWidget* QtPlatform::modal_owner() const {
    for (auto it = modal_stack_.rbegin(); it != modal_stack_.rend(); ++it) {
        Window* window = find_window(*it);
        if (window != nullptr && window->widget().isVisible()) {
            return &window->widget();
        }
    }
    // The main window, even hidden in the tray: a dialog opened from the tray menu belongs to
    // it all the same, and so gets no taskbar button of its own.
    for (const auto& [id, window] : windows_) {
        if (window->desc().in_taskbar) {
            return &window->widget();
        }
    }
    return nullptr;
}

void QtPlatform::run_modal(WindowId id) {
    Window* window = find_window(id);
    if (window == nullptr) {
        return;
    }
    WindowWidget& widget = window->widget();
    // Modal to the window it belongs to, which also keeps it off the taskbar and above that
    // window. Not application-modal: that would block the XEmbed tray icon as well, and the
    // shell's callbacks go on during a modal wait.
    // Quirk: a transient parent set on the window handle alone does not hold: Qt's xcb
    // platform puts its own hidden leader window in WM_TRANSIENT_FOR when the widget is shown,
    // and the owner is then neither blocked nor below the dialog. A dialog widget whose parent
    // is the owner is transient for it and blocks it.
    QWidget* owner = modal_owner();
    if (owner == &widget) {
        owner = nullptr;
    }
    window->show_pending = false;
    if (widget.windowModality() != Qt::WindowModal ||
        (owner != nullptr && widget.parentWidget() != owner)) {
        // A window already shown is shown again, as a modal one.
        widget.hide();
        if (owner != nullptr && widget.parentWidget() != owner) {
            widget.setParent(owner, widget.windowFlags());
            window->fit_to_controls();
        }
        widget.setWindowModality(Qt::WindowModal);
    }
    modal_stack_.push_back(id);
    QEventLoop loop;
    window->modal_loop = &loop;
    show_window(*window);
    loop.exec(QEventLoop::DialogExec);
    if (Window* still = find_window(id)) {
        still->modal_loop = nullptr;
    }
}

// -- Controls --------------------------------------------------------------------------------

ControlId QtPlatform::create_control(WindowId window_id, const platform::ControlDesc& desc) {
    Window* window = find_window(window_id);
    if (window == nullptr) {
        return ControlId::none;
    }
    QWidget* parent = &window->widget();
    if (desc.parent != ControlId::none) {
        Control* frame = find_control(desc.parent);
        if (frame != nullptr && frame->window == window_id) {
            parent = frame->widget;
        }
    }
    const auto id = static_cast<ControlId>(next_control_++);
    ControlHooks hooks;
    hooks.on_click = [this, window_id, id] { deliver(Event::click(window_id, id)); };
    QWidget* widget = create_control_widget(desc, parent, units_.pixels(desc.bounds),
                                            icon(desc.picture), std::move(hooks));
    const bool focus_kind = desc.kind == platform::ControlKind::button ||
                            desc.kind == platform::ControlKind::check_box ||
                            desc.kind == platform::ControlKind::list_box;
    if (focus_kind) {
        // Which controls take the focus is the logic's to say; the tab chain follows the tab
        // indexes.
        set_widget_takes_focus(widget, desc.takes_focus);
        if (desc.tab_index >= 0) {
            window->add_tab_stop(widget, desc.tab_index);
        }
    }
    controls_.emplace(id, Control{window_id, desc.kind, widget, true});
    control_of_widget_[widget] = id;
    widget->installEventFilter(&paint_tracker_);
    if (parent == &window->widget()) {
        window->fit_to_controls();
    }
    return id;
}

void QtPlatform::set_control_caption(ControlId id, std::string_view caption) {
    Control* control = find_control(id);
    if (control != nullptr &&
        set_control_text(control->kind, control->widget, to_qstring(caption))) {
        mark_dirty(*control);
    }
}

void QtPlatform::set_control_bounds(ControlId id, const platform::Rect& bounds) {
    Control* control = find_control(id);
    if (control == nullptr) {
        return;
    }
    const QRect pixels = units_.pixels(bounds);
    if (control->widget->geometry() != pixels) {
        control->widget->setGeometry(pixels);
        mark_dirty(*control);
        Window* window = find_window(control->window);
        if (window != nullptr && control->widget->parentWidget() == &window->widget()) {
            window->fit_to_controls();
        }
    }
}

void QtPlatform::set_check_value(ControlId id, int value) {
    Control* control = find_control(id);
    if (control != nullptr && control->kind == platform::ControlKind::check_box &&
        set_check_widget_value(control->widget, value)) {
        mark_dirty(*control);
    }
}

void QtPlatform::append_list_line(ControlId id, std::string_view line) {
    Control* control = find_control(id);
    if (control != nullptr && control->kind == platform::ControlKind::list_box) {
        append_list_widget_line(control->widget, to_qstring(line));
        mark_dirty(*control);
    }
}

void QtPlatform::set_control_takes_focus(ControlId id, bool takes_focus) {
    Control* control = find_control(id);
    if (control != nullptr && (control->kind == platform::ControlKind::button ||
                               control->kind == platform::ControlKind::check_box ||
                               control->kind == platform::ControlKind::list_box)) {
        set_widget_takes_focus(control->widget, takes_focus);
    }
}

void QtPlatform::set_control_covered(ControlId id, bool covered) {
    if (Control* control = find_control(id)) {
        set_widget_covered(control->widget, covered);
    }
}

double QtPlatform::text_width(platform::ControlKind kind, std::string_view text) {
    return text_pixels(kind, to_qstring(text)) * units_.twips_per_pixel_x;
}

// -- Timers ----------------------------------------------------------------------------------

platform::TimerId QtPlatform::create_timer(WindowId owner, int interval_ms) {
    return timers_.create(owner, interval_ms);
}

void QtPlatform::destroy_timer(platform::TimerId timer) {
    timers_.destroy(timer);
}

void QtPlatform::set_timer_asleep(platform::TimerId timer, bool asleep) {
    timers_.set_asleep(timer, asleep);
}

// -- The event loop --------------------------------------------------------------------------

int QtPlatform::run() {
    return QApplication::exec();
}

void QtPlatform::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::end_program() {
    for (auto& [id, window] : windows_) {
        window->widget().hide();
    }
    tray_.remove_all();
    std::fflush(nullptr);
    // No destructor or handler of the program runs after this point; the X server and the
    // session bus drop the program's windows and tray item as its connections close.
    std::_Exit(0);
}

void QtPlatform::process_ending() {
    deliver(Event::process_ending());
}

void QtPlatform::end_session() {
    deliver(Event::end_session());
}

// -- Dialog services -------------------------------------------------------------------------

void QtPlatform::message_box(std::string_view text, std::string_view title, int style) {
    show_message_box(modal_owner(), to_qstring(text), to_qstring(title), style);
}

int QtPlatform::popup_menu(WindowId owner, const std::vector<std::string>& captions) {
    QStringList items;
    for (const auto& caption : captions) {
        items.push_back(QString::fromStdString(caption));
    }
    return show_popup_menu(window_widget(owner), items);
}

void QtPlatform::set_tray_menu(WindowId owner, const std::vector<std::string>& captions) {
    QStringList items;
    for (const auto& caption : captions) {
        items.push_back(QString::fromStdString(caption));
    }
    tray_menu_owner_ = owner;
    tray_.set_menu(items);
}

// -- System ----------------------------------------------------------------------------------

platform::ScreenMetrics QtPlatform::screen() {
    platform::ScreenMetrics metrics;
    metrics.twips_per_pixel_x = units_.twips_per_pixel_x;
    metrics.twips_per_pixel_y = units_.twips_per_pixel_y;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        metrics.width_twips = geometry.width() * units_.twips_per_pixel_x;
        metrics.height_twips = geometry.height() * units_.twips_per_pixel_y;
    }
    return metrics;
}

void QtPlatform::shell_notify_icon(platform::ShellMessage message,
                                   const platform::ShellRecord& record) {
    tray_.notify(message, record);
}

bool QtPlatform::has_notification_area() {
    return Tray::available();
}

void QtPlatform::tray_callback(std::uint32_t native_window, platform::MouseCode code) {
    // The shell's callback reaches the record's window.
    for (const auto& [id, window] : windows_) {
        if (native_window_handle(id) == native_window) {
            deliver(Event::shell_callback(id, code));
            return;
        }
    }
}

std::string QtPlatform::replace_file(const std::string& name, std::string_view contents) {
    return posix::replace_file(name, contents);
}

platform::FileRead QtPlatform::read_file(const std::string& name, std::size_t limit) {
    return posix::read_file(name, limit);
}

platform::SetAside QtPlatform::set_file_aside(const std::string& name, const std::string& aside) {
    return posix::set_file_aside(name, aside);
}

bool QtPlatform::hold_file(const std::string& name) {
    return settings_hold_.hold(name);
}

}  // namespace tarnlow::qt
