// Tarnlow's platform on the Linux desktop: Qt 6 Widgets windows and controls, Qt timers and
// event loop, QSystemTrayIcon for the shell's notification area, the kernel's swap figures.
//
// Does:
//   [x] X11 (xcb) and Wayland windows, modal dialogs transient for the main window
//   [x] both tray kinds: XEmbed and StatusNotifierItem (the program's menu exported to hosts
//       that draw it themselves); the tray's comings and goings reported
//   [x] the shell's icon table (shell_icons.h) carried to Qt's tray icons
//   [x] screen readers (AT-SPI): window roles, spoken names, Press and Toggle as clicks
//   [x] SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGPWR end the session with a save, once
//       however many arrive; a lost display saves the records
//   [x] swap figures from the kernel; the settings file by the POSIX code
// Lacks:
//   [ ] on Wayland: designed window positions (the compositor places) and minimizing, which
//       the compositor never reports, so minimize-to-tray does not happen there
//   [ ] native shell handles: the record's window and icon handles are small numbers of its own
#pragma once

#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/settings_files.h"
#include "platform/qt/poll_watch.h"
#include "platform/qt/timer.h"
#include "platform/qt/tray.h"
#include "platform/qt/window.h"
#include "platform/qt/xlib_requests.h"

namespace tarnlow::qt {

// The program's text (UTF-8) as Qt's.
inline QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Needs a QApplication for its whole life.
class QtPlatform final : public platform::Platform {
  public:
    QtPlatform();
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    platform::WindowId create_window(const platform::WindowDesc& desc) override;
    void destroy_window(platform::WindowId window) override;
    void set_window_caption(platform::WindowId window, std::string_view caption) override;
    void set_window_bounds(platform::WindowId window, const platform::Rect& bounds) override;
    platform::FrameInsets window_frame(platform::WindowId window) override;
    void set_window_visible(platform::WindowId window, bool visible) override;
    void set_window_state(platform::WindowId window, platform::WindowState state) override;
    void set_window_icon(platform::WindowId window, platform::IconId icon) override;
    void repaint(platform::WindowId window,
                 platform::ControlId control = platform::ControlId::none) override;
    std::uint32_t native_window_handle(platform::WindowId window) override;
    std::uint32_t native_icon_handle(platform::IconId icon) override;
    void run_modal(platform::WindowId window) override;

    platform::ControlId create_control(platform::WindowId window,
                                       const platform::ControlDesc& desc) override;
    void set_control_caption(platform::ControlId control, std::string_view caption) override;
    void set_control_bounds(platform::ControlId control, const platform::Rect& bounds) override;
    void set_check_value(platform::ControlId control, int value) override;
    void append_list_line(platform::ControlId control, std::string_view line) override;
    void set_control_takes_focus(platform::ControlId control, bool takes_focus) override;
    void set_control_covered(platform::ControlId control, bool covered) override;
    double text_width(platform::ControlKind kind, std::string_view text) override;

    platform::TimerId create_timer(platform::WindowId owner, int interval_ms) override;
    void destroy_timer(platform::TimerId timer) override;
    void set_timer_asleep(platform::TimerId timer, bool asleep) override;

    int run() override;
    void yield() override;
    [[noreturn]] void end_program(int exit_code) override;
    [[noreturn]] void end_with_failure(std::string_view text) override;

    platform::MessageBoxChoice message_box(std::string_view text, std::string_view title,
                                           int style) override;
    int popup_menu(platform::WindowId owner, const std::vector<std::string>& captions) override;
    void set_tray_menu(platform::WindowId owner, const std::vector<std::string>& captions) override;

    platform::ScreenMetrics screen() override;
    platform::MemoryStatus memory_status() override;
    void shell_notify_icon(platform::ShellMessage message,
                           const platform::ShellRecord& record) override;
    bool has_notification_area() override;

    std::string replace_file(const std::string& name, std::string_view contents) override;
    platform::FileRead read_file(const std::string& name, std::size_t limit) override;
    platform::SetAside set_file_aside(const std::string& name, const std::string& aside) override;
    bool hold_file(const std::string& name) override;

    // The session is ending (a signal, logout): tells the logic.
    void end_session();
    // The process ends now without its display: tells the logic, which only saves.
    void process_ending();

    // For tests and the program's own wiring.
    QWidget* window_widget(platform::WindowId window) const;
    QWidget* control_widget(platform::ControlId control) const;
    const Units& units() const { return units_; }
    Tray& tray() { return tray_; }
    Timers& timers() { return timers_; }

  private:
    struct Control {
        platform::WindowId window = platform::WindowId::none;
        platform::ControlKind kind = platform::ControlKind::label;
        QPointer<QWidget> widget;
        bool dirty = false;
    };

    // Notes Qt's own paints, so a repaint asked for later paints only what is still unpainted.
    class PaintTracker final : public QObject {
      public:
        explicit PaintTracker(QtPlatform& platform) : platform_(platform) {}

      protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

      private:
        QtPlatform& platform_;
    };

    Window* find_window(platform::WindowId window) const;
    Control* find_control(platform::ControlId control);
    void mark_dirty(Control& control);
    void mark_painted(Control& control);
    void mark_dirty(Window& window);
    void mark_painted(Window& window);
    void on_frame_maybe_changed(platform::WindowId window);
    void show_window(Window& window);
    platform::WindowId find_id(const QWidget& widget) const;
    // A window became active: if a modal dialog waits, the dialog takes its place in front.
    void on_activated(platform::WindowId window);
    // Shows the innermost modal dialog again above its owner, with the focus.
    void bring_modal_forward();
    // The window a modal window or message box belongs to: the innermost modal window shown,
    // else the window in the taskbar, shown or hidden; none before it exists.
    QWidget* modal_owner() const;
    void tray_callback(std::uint32_t native_window, platform::MouseCode code);
    const QIcon& icon(platform::IconId icon);

    posix::FileHold settings_hold_;  // the settings file, held for this process alone
    Units units_;
    QMargins assumed_frame_;
    std::map<platform::WindowId, std::unique_ptr<Window>> windows_;
    std::map<platform::ControlId, Control> controls_;
    std::size_t dirty_controls_ = 0;  // how many of them are dirty: none, and no repaint looks
    std::size_t dirty_windows_ = 0;   // likewise of the windows
    std::unordered_map<const QObject*, platform::ControlId> control_of_widget_;
    std::unordered_map<const QObject*, platform::WindowId> window_of_widget_;
    PaintTracker paint_tracker_{*this};
    QObject context_;  // the receiver of the platform's own queued calls
    std::vector<platform::WindowId> modal_stack_;
    std::array<QIcon, 3> icons_;
    Timers timers_;
    PollWatch poll_watch_;
    Tray tray_;
    XlibRequests xlib_requests_;
    platform::WindowId tray_menu_owner_ = platform::WindowId::none;
    std::uint32_t next_window_ = 1;
    std::uint32_t next_control_ = 1;
};

}  // namespace tarnlow::qt
