// The Qt platform's own: its making and ending, its tables of windows, controls and pictures.
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QScreen>

#include "platform/qt/accessibility.h"
#include "platform/qt/icons.h"

namespace tarnlow::qt {

namespace {

using platform::ControlId;
using platform::Event;
using platform::WindowId;

// What a window manager's frame is assumed to be until the first window is framed: a title
// bar and thin borders. Every window is fitted again to its real frame once it is shown.
constexpr QMargins typical_frame(2, 24, 2, 2);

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
}

QtPlatform::~QtPlatform() {
    tray_.remove_all();
    controls_.clear();
    dirty_controls_ = 0;
    dirty_windows_ = 0;
    for (auto& [id, window] : windows_) {
        window->delete_widget_now();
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
    // Made when first asked for: the start-up reads only the pictures its first window shows.
    QIcon& made = icons_[icon_index(icon)];
    if (made.isNull()) {
        made = make_icon(icon);
    }
    return made;
}

}  // namespace tarnlow::qt
