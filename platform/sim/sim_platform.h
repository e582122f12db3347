// The headless platform: a virtual clock, scripted user input and a simulated shell. It stores
// what the program set and sends the scripted events back up, so whole runs are deterministic
// and nothing depends on the real time or the machine.
//
// Does:
//   [x] windows and controls with their stacking; a scripted click reaches only what shows
//   [x] timers on the shared grid and a virtual clock that moves only when the script says
//   [x] nested waits (modal windows, message boxes with OK or Retry and Cancel, the pop-up
//       menu) answered by the script
//   [x] the shell's icon table (shell_icons.h), every call logged; a D-Bus-style host menu
//   [x] a notification area that comes and goes when the script says
//   [x] the settings file read, held and written for real (POSIX), in the scenario's directory
// Lacks:
//   [ ] drawing and fonts: a text is as wide as its characters times a set width
//   [ ] signals, a session end and a lost display: nothing outside the script happens
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/settings_files.h"
#include "platform/shell_icons.h"
#include "platform/timer_grid.h"

namespace tarnlow::sim {

// Thrown by end_program to unwind to whoever started the program. Not a std::exception, so the
// program's one failure handler (which takes std::exception) lets it pass.
struct ProgramEnded {};

// The source of the scripted events: asked for one more step whenever the program waits (at
// the top level and in every nested wait). It may throw to stop the run.
class Input {
  public:
    virtual void next() = 0;

  protected:
    ~Input() = default;
};

class SimPlatform final : public platform::Platform {
  public:
    // What the simulated screen is: 1024 x 768 pixels at 15 twips a pixel.
    static constexpr double twips_per_pixel = 15;
    static constexpr double screen_width_pixels = 1024;
    static constexpr double screen_height_pixels = 768;

    struct Window {
        platform::WindowDesc desc;
        std::string caption;
        platform::Rect bounds;
        bool visible = false;
        platform::WindowState state = platform::WindowState::normal;
        platform::IconId icon = platform::IconId::program;
        std::vector<platform::ControlId> controls;  // back to front
    };
    struct Control {
        platform::ControlDesc desc;
        platform::WindowId window = platform::WindowId::none;
        std::string caption;
        platform::Rect bounds;
        int value = 0;
        std::vector<std::string> lines;
    };
    struct ShellCall {
        platform::ShellMessage message;
        std::string tip;
    };
    using TrayIcon = platform::ShellIcons::Icon;
    // One nested wait of the program: a modal window, a message box or a pop-up menu.
    struct Wait {
        enum class Kind { modal, message_box, menu } kind = Kind::modal;
        platform::WindowId window = platform::WindowId::none;
        std::string title;
        std::string text;
        int style = 0;
        std::vector<std::string> items;
        bool open = true;
        int chosen = -1;  // a menu's item, or a message box's MessageBoxChoice
    };

    SimPlatform() = default;

    void set_input(Input* input) { input_ = input; }

    // --- Platform -------------------------------------------------------------------------------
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
    bool has_notification_area() override { return notification_area_; }
    void set_tray_menu(platform::WindowId owner, const std::vector<std::string>& captions) override;
    std::string replace_file(const std::string& name, std::string_view contents) override;
    platform::FileRead read_file(const std::string& name, std::size_t limit) override;
    platform::SetAside set_file_aside(const std::string& name, const std::string& aside) override;
    bool hold_file(const std::string& name) override;

    // --- What the scenario does -----------------------------------------------------------------
    void set_memory_status(platform::MemoryStatus status);
    // The notification area appears or goes away (its icons with it), as a tray panel starts
    // or ends; the program hears of a change.
    void set_notification_area(bool present);
    // The simulated dialog font: every character this many twips wide.
    void set_character_width(double twips) { character_twips_ = twips; }
    // The clock starts at 0 when the program starts, whatever was waited before.
    void start_clock() { now_ms_ = 0; }
    // Moves the clock forward, running every tick that falls due, in time order.
    void advance(std::uint64_t ms);
    // User actions: each returns false, changing nothing, when the user could not do it now.
    bool click(const std::string& window, const std::string& control);
    bool press_close_box(const std::string& window);
    bool press_function_key(const std::string& window, int number);
    bool minimize(const std::string& window);
    bool restore(const std::string& window);
    bool tray_notify(int code);
    bool choose_menu_item(const std::string& name);  // "-" closes the menu without a choice
    // Chooses an item by its name in the icon's menu as a D-Bus tray host draws it itself;
    // false when no icon is in the tray or no such item was given.
    bool choose_host_menu_item(const std::string& name);
    // Presses a button of the open message box, or its first button (OK, or Retry) when none
    // is named; false without a box or on a box without that button.
    bool press_button(std::optional<platform::MessageBoxChoice> button = std::nullopt);
    bool press_ok() { return press_button(); }

    // --- What the scenario can look at ----------------------------------------------------------
    std::uint64_t now() const { return now_ms_; }
    bool ended() const { return events_stopped(); }
    // The exit code the program ended with; 0 while it runs.
    int exit_code() const { return exit_code_; }
    // What the program told the user when it ended after an unexpected failure; empty if not.
    const std::string& failure() const { return failure_; }
    const std::vector<ShellCall>& shell_log() const { return shell_log_; }
    // Forgets the calls logged so far, so a long run's log does not grow without bound.
    void clear_shell_log() { shell_log_.clear(); }
    const std::vector<TrayIcon>& tray_icons() const { return tray_icons_.icons(); }
    // The innermost open message box, menu, or modal window (for "modal": message boxes and
    // modal windows only).
    const Wait* innermost(Wait::Kind kind) const;
    std::string modal_name() const;
    const Window* find_window(const std::string& name) const;
    const Window* find_window(platform::WindowId id) const;
    // The same, for the platform's own changes to a window; nullptr when it is not loaded.
    Window* find_window(platform::WindowId id);
    Window* find_window(const std::string& name);
    const Control* find_control(platform::ControlId id) const;
    // Whether any part of the control shows: not covered by controls in front of it or of its
    // frames, nor by its own children.
    bool shows_surface(platform::ControlId id) const;

  private:
    // Whether input can reach the window now: loaded, visible, not behind a modal wait.
    bool takes_input(const Window& window, platform::WindowId id) const;
    platform::WindowId id_of(const Window& window) const;
    // The user minimizes (or restores from the taskbar) a window.
    bool change_state(const std::string& window_name, platform::WindowState state);
    platform::TimerGrid::Time clock() const;
    // Delivers the ticks due at the current instant.
    void run_due_ticks();
    // Waits for events until `done` says the wait is over.
    template <typename Done>
    void wait_until(Done done);
    // Runs a nested wait until it is over: a modal window until it is gone, a message box or a
    // menu until it is closed. Returns the menu's choice.
    int nested_wait(Wait wait);
    platform::Rect absolute_bounds(const Control& control) const;

    posix::FileHold settings_hold_;  // the settings file, held for this process alone
    Input* input_ = nullptr;
    std::uint64_t now_ms_ = 0;
    int exit_code_ = platform::exit_normal;
    std::string failure_;
    bool notification_area_ = true;
    platform::WindowId tray_menu_owner_ = platform::WindowId::none;
    std::vector<std::string> tray_menu_;
    // Narrow enough that every text of the program fits its control as designed.
    double character_twips_ = 60;
    platform::MemoryStatus memory_{};

    std::uint32_t next_id_ = 1;  // windows' and controls' ids; the grid hands out timers'
    std::map<std::uint32_t, Window> windows_;
    std::map<std::uint32_t, Control> controls_;
    platform::TimerGrid timers_{[this] { return clock(); }};

    std::vector<Wait> waits_;  // innermost last
    std::vector<ShellCall> shell_log_;
    platform::ShellIcons tray_icons_;
};

}  // namespace tarnlow::sim
