// The Windows platform: the program's windows, controls, timers, dialogs, tray icon and
// memory figures on the Win32 API itself, and the message loop that runs them.
//
// Does:
//   [x] windows and controls of the system, at the screen's dpi, with the dialog keys (Tab,
//       Enter, Space, mnemonics) and F-keys; owned dialogs as captioned pop-ups
//   [x] the real shell: the program's 88-byte record passed to Shell_NotifyIconA as it is
//       (without NIF_ICON when the icon is the one sent last), the callback raised where it
//       reaches the record's window, the icon put back on "TaskbarCreated"
//   [x] covered controls hidden, so screen readers find only what shows
//   [x] one SetTimer for the shared timer grid, repeating on the grid's interval and set
//       again only when the grid's next tick is off it
//   [x] a window painted at once only when one of its controls changed
//   [x] the page-file figures of GlobalMemoryStatusEx; Windows 7 and later
//   [x] the settings file replaced write-through, held by a named mutex; its paths and every
//       message in UTF-16 (the W API), so folders named in any language work
//   [x] a second instance on the same file brings the running one's window forward
//   [x] the session's end (WM_QUERYENDSESSION / WM_ENDSESSION) with a save
// Lacks:
//   [ ] per-monitor dpi: laid out at the system's dpi as it starts; WM_DPICHANGED is not
//       handled, so Windows scales the window on a monitor of another dpi
//   [ ] a console: failures are told in a message box
//   [ ] D-Bus-style host menus: the shell always sends the right click to the program
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/timer.h"
#include "platform/win32/tray.h"
#include "platform/win32/window.h"

namespace tarnlow::win32 {

class Win32Platform final : public platform::Platform, private WindowEvents {
  public:
    explicit Win32Platform(HINSTANCE instance);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    platform::WindowId create_window(const platform::WindowDesc& desc) override;
    void destroy_window(platform::WindowId window) override;
    void set_window_caption(platform::WindowId window, std::string_view caption) override;
    void set_window_bounds(platform::WindowId window, const platform::Rect& bounds) override;
    platform::FrameInsets window_frame(platform::WindowId window) override;
    void set_window_visible(platform::WindowId window, bool visible) override;
    void set_window_state(platform::WindowId window, platform::WindowState state) override;
    void set_window_icon(platform::WindowId window, platform::IconId icon) override;
    void repaint(platform::WindowId window, platform::ControlId control) override;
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

    platform::ScreenMetrics screen() override;
    platform::MemoryStatus memory_status() override;
    void shell_notify_icon(platform::ShellMessage message,
                           const platform::ShellRecord& record) override;
    bool has_notification_area() override;

    std::string replace_file(const std::string& name, std::string_view contents) override;
    platform::FileRead read_file(const std::string& name, std::size_t limit) override;
    platform::SetAside set_file_aside(const std::string& name, const std::string& aside) override;
    bool hold_file(const std::string& name) override;

  private:
    struct Control {
        platform::ControlId id = platform::ControlId::none;
        platform::WindowId window = platform::WindowId::none;
        platform::ControlKind kind = platform::ControlKind::label;
        HWND hwnd = nullptr;
    };
    // A modal wait and the windows it disabled, to enable again when it ends.
    struct Modal {
        platform::WindowId window = platform::WindowId::none;
        std::vector<platform::WindowId> disabled;
    };

    // WindowEvents
    void on_close_box(Window& window) override;
    void on_state_changed(Window& window, platform::WindowState state) override;
    bool on_shell_callback(Window& window, UINT message, LPARAM lparam) override;
    void on_command(HWND control, UINT code) override;
    void on_frame_click(HWND frame) override;
    void on_end_session() override;
    void on_taskbar_created(HWND receiver) override;

    // Tells the control's window that it has something to paint.
    void note_change(const Control& control);
    void dispatch(MSG& message);
    bool handle_dialog_key(const MSG& message);
    void release_modal(platform::WindowId window);
    void destroy_all();

    Window* find_window(platform::WindowId window);
    Window* find_window(HWND hwnd);
    Control* find_control(platform::ControlId control);
    Control* find_control(HWND hwnd);
    HICON big_icon(platform::IconId icon) const;
    HICON small_icon(platform::IconId icon) const;

    HINSTANCE instance_;
    Units units_;
    WindowClasses window_classes_;
    FrameClass frame_class_;
    DialogFont font_;
    Tray tray_;
    MemoryMeter memory_;
    FileHold settings_hold_;  // the settings file, held for this process alone
    std::array<HICON, 3> big_icons_{};
    std::array<HICON, 3> small_icons_{};

    Timers timers_;

    // In order of creation, and so of their ids. A control's entry may move when another is
    // added: no reference to one is held across a call into the program.
    std::vector<std::unique_ptr<Window>> windows_;
    std::vector<Control> controls_;
    std::vector<Modal> modals_;
    // The window in the taskbar, which owns the dialogs and so keeps them off the taskbar.
    platform::WindowId taskbar_window_ = platform::WindowId::none;
    std::uint32_t next_window_ = 1;
    std::uint32_t next_control_ = 1;
    bool session_ended_ = false;
    // While a WM_TIMER taken from the whole queue is dispatched, until a yield takes it: the
    // queue held no other kind of message when it was taken (see yield).
    bool queue_empty_at_timer_ = false;
};

}  // namespace tarnlow::win32
