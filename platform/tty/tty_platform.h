// The terminal platform: the program's windows drawn with curses on the controlling terminal,
// its timers on the monotonic clock, the bottom line as taskbar and notification area.
//
// One thread. The wait polls the keyboard, the signal self-pipe and the next timer; each batch
// of what arrived is dispatched in order and the screen is shown once after it, and only when
// something shown has changed. Nested waits (modal windows, message boxes, the pop-up menu,
// yields) dispatch from the same queue, so timers and the tray go on inside them while the
// windows behind take no input.
//
// Does:
//   [x] windows as boxes placed to fit the terminal, their controls in character cells
//   [x] the keyboard (Tab, Enter, Space, underlined letters, F-keys) and the mouse where the
//       terminal reports it
//   [x] a taskbar line and a notification area on it (F9 clicks the icon, F10 its menu), the
//       shell's icon table (shell_icons.h)
//   [x] message boxes and the pop-up menu drawn as boxes above every window
//   [x] SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGPWR end the session with a save, once
//       however many arrive; resizes are followed, and a terminal too small for the scene is
//       said so and takes no keys but the end
//   [x] the terminal gone (a hangup, the end of its input, a read error): open message boxes
//       and menus close as dismissed, their texts go to standard error, the session ends
//   [x] Esc and a digit for a function key (Esc 0 for F10), for terminals without them
//   [x] swap figures from the kernel; the settings file by the POSIX code
// Lacks:
//   [ ] pictures (a letter stands for each) and fonts (a text is as wide as its characters)
//   [ ] a desktop tray: the bottom line stands in for it
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/settings_files.h"
#include "platform/tty/dialogs.h"
#include "platform/tty/keys.h"
#include "platform/tty/layout.h"
#include "platform/tty/signals.h"
#include "platform/tty/terminal.h"
#include "platform/tty/timer.h"
#include "platform/tty/tray.h"
#include "platform/tty/window.h"

namespace tarnlow::tty {

class TtyPlatform final : public platform::Platform {
  public:
    // Starts curses on the terminal; throws std::runtime_error, in words for the user, when
    // there is none to use.
    TtyPlatform();
    ~TtyPlatform() override;

    platform::WindowId create_window(const platform::WindowDesc& desc) override;
    void destroy_window(platform::WindowId window) override;
    void set_window_caption(platform::WindowId window, std::string_view caption) override;
    void set_window_bounds(platform::WindowId window, const platform::Rect& bounds) override;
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
    bool has_notification_area() override { return true; }

    std::string replace_file(const std::string& name, std::string_view contents) override;
    platform::FileRead read_file(const std::string& name, std::size_t limit) override;
    platform::SetAside set_file_aside(const std::string& name, const std::string& aside) override;
    bool hold_file(const std::string& name) override;

  private:
    // What arrived and waits for its turn: read off the terminal and the clock when it arrived,
    // acted on against the windows as they are when its turn comes.
    struct Pending {
        enum class Kind : std::uint8_t { key, mouse, timer, end_session, resize };
        Kind kind = Kind::key;
        int code = 0;    // key: the curses key code
        int column = 0;  // mouse
        int row = 0;
        unsigned long buttons = 0;  // mouse: the curses button bits
    };
    using Overlay = std::variant<MessageBox*, PopupMenu*>;

    // event_loop.cpp
    void collect(bool block);
    void read_terminal_input();
    void terminal_gone();
    bool dismiss_dialogs();
    void pump(bool block);
    void dispatch(const Pending& item);
    void show_screen();
    void compose();

    // input.cpp
    void take_key(int code);
    void release_escape();
    void take_mouse(int column, int row, unsigned long buttons);
    void on_key(int code);
    void on_mouse(int column, int row, unsigned long buttons);
    void on_window_click(platform::WindowId window, int column, int row, bool left);
    void press_control(Window& window, platform::ControlId control);
    void press_letter(Window& window, char letter);
    void move_focus(Window& window, int step);
    void minimize(Window& window);
    void restore_from_taskbar(Window& window);
    void tray_callback(platform::MouseCode code);
    bool scroll_focused_list(Window& window, Key key);

    // The window that takes the keys: the innermost modal window, else the topmost shown one.
    Window* input_window();
    CellRect desktop() const;
    bool too_small() const;
    // Something shown has changed: the screen is composed again at the end of the batch.
    void changed() { dirty_ = true; }
    void changed_if_visible(platform::WindowId window);

    SignalPipe signals_;  // before the terminal, so curses leaves these signals alone
    Terminal terminal_;
    Scene scene_;
    platform::TimerGrid timers_{monotonic_now};  // woken by the poll's timeout
    NotificationArea tray_;
    TaskbarLayout taskbar_;  // as last drawn, for clicks on the bottom line
    std::vector<platform::WindowId> modal_stack_;
    std::vector<Overlay> overlays_;  // open message boxes and menus, innermost last
    std::deque<Pending> pending_;
    posix::FileHold settings_hold_;  // the settings file, held for this process alone
    std::uint32_t last_window_id_ = 0;
    std::uint32_t last_control_id_ = 0;
    int pointer_column_ = 0;  // where the pointer was last seen, for the pop-up menu
    int pointer_row_ = 0;
    bool input_open_ = true;  // false once the terminal is gone
    bool ending_ = false;     // the end of the session is being delivered
    // An Escape held back for the digit that may follow it, until `escape_deadline_`.
    bool escape_held_ = false;
    platform::TimerGrid::Time escape_deadline_{};
    bool dirty_ = true;
};

}  // namespace tarnlow::tty
