// The one interface between Tarnlow's logic and the system it runs on.
//
// Everything the program needs from outside (windows and their controls, timers, a yield,
// modal waits, message boxes, the pop-up menu, the screen, the memory status, the shell's
// notification-area icon, and reading, holding and durably writing the settings file) goes down
// through `Platform`; everything the user or the system does comes back up through one `EventSink`.
//
// A platform translates and keeps native handles. It holds no figures, settings or rules of
// the program: it shows what it is told and reports what happened. The logic folders include
// this header and nothing else of a platform.
//
// Units: every position and size crossing this interface is in twips (1/1440 inch), as
// doubles, outer bounds for windows and bounds relative to the parent's client area for
// controls. A platform converts them with its own twips-per-pixel.
//
// Threading: one thread. Event handlers run one at a time; `yield`, `run_modal`,
// `message_box` and `popup_menu` let further events run before they return.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnlow::platform {

// ---------------------------------------------------------------------------------------------
// Handles. A platform hands these out; 0 is never a valid handle.

enum class WindowId : std::uint32_t { none = 0 };
enum class ControlId : std::uint32_t { none = 0 };
enum class TimerId : std::uint32_t { none = 0 };

// The pictures the program owns. A platform draws each from its own resources.
enum class IconId : std::uint8_t {
    program,  // the main window's icon, also put in the tray
    host,     // the tray host's and the About window's own picture
    setup,    // the Setup dialog's own picture
};

struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

enum class WindowState : std::int16_t { normal = 0, minimized = 1, maximized = 2 };

// ---------------------------------------------------------------------------------------------
// Windows and controls

enum class WindowBorder : std::uint8_t {
    fixed_dialog,  // a caption bar, not resizable by the user
    none,          // no caption and no frame (the hidden tray host)
};

struct WindowDesc {
    std::string name;  // the program's name for it ("Form1"); for native class names and tests
    std::string caption;
    Rect bounds;  // outer bounds, twips
    WindowBorder border = WindowBorder::fixed_dialog;
    bool close_box = true;
    bool minimize_box = false;
    bool maximize_box = false;
    bool in_taskbar = false;
    IconId icon = IconId::program;
};

enum class ControlKind : std::uint8_t { frame, label, button, check_box, list_box, picture };

struct ControlDesc {
    std::string name;  // "Label1"; for native object names and tests
    ControlKind kind = ControlKind::label;
    ControlId parent = ControlId::none;  // a frame, or none for the window's client area
    Rect bounds;                         // twips, relative to the parent's client origin
    std::string caption;                 // frames: empty means no caption drawn
    bool centred = false;                // labels: centre the text
    int tab_index = -1;                  // focus order among the window's tab stops; -1: none
    // Whether the user can move the keyboard focus to it now: a tab stop the user can see.
    // Decided by the form runtime; a control that does not take the focus never holds it.
    bool takes_focus = false;
    // Whether the user cannot see any of it: it lies wholly under frames above it or outside
    // the frame that holds it. Decided by the form runtime, like takes_focus; a platform keeps
    // a covered control out of what it tells screen readers is shown.
    bool covered = false;
    IconId picture = IconId::program;  // pictures: what they show
    // What a screen reader says for the control when its caption is no word ("?"); empty: the
    // caption.
    std::string spoken_name;
};

// ---------------------------------------------------------------------------------------------
// Other records crossing the interface

// The primary monitor. The program's window positions count from its top-left corner (as on
// Windows, where that corner is the origin): `left_twips` and `top_twips` say where it lies in
// the window system's own coordinates.
struct ScreenMetrics {
    double width_twips = 0;
    double height_twips = 0;
    double twips_per_pixel_x = 15;
    double twips_per_pixel_y = 15;
    double left_twips = 0;
    double top_twips = 0;
};

// How thick the frame the system draws around a window's client area is (its caption and
// borders), in twips.
struct FrameInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The page-file figures of the memory status, in bytes. On Linux: total and free swap.
struct MemoryStatus {
    std::uint64_t total_page_file = 0;
    std::uint64_t avail_page_file = 0;
    // The system could not give the figures this time: the others mean nothing.
    bool failed = false;
};

// Messages of the shell's notification-icon call.
enum class ShellMessage : std::uint32_t { add = 0, modify = 1, remove = 2 };

// The mouse codes the shell's callback carries: the window-system mouse messages.
enum class MouseCode : std::int32_t {
    none = 0,
    move = 512,  // also the callback message the program asks the shell for
    left_down = 513,
    left_up = 514,
    left_double = 515,
    right_down = 516,
    right_up = 517,
    right_double = 518,
};

// The 88-byte ANSI notification-icon record, exactly as the shell takes it; its layout and
// helpers to read it are in shell_record.h.
using ShellRecord = std::array<std::uint8_t, 88>;

// Styles of the message boxes the program shows, as the shell's message-box styles: the
// exclamation icon with one OK button, or with Retry and Cancel (Retry first).
inline constexpr int message_box_exclamation_ok = 48;
inline constexpr int message_box_exclamation_retry_cancel = 48 | 5;

// The button that ended a message box, by the shell's numbers. A box closed without a button
// (its close box, Escape) counts as its Cancel, or as its OK where it has only that.
enum class MessageBoxChoice : std::uint8_t { ok = 1, cancel = 2, retry = 4 };

// The process exit codes: 0 a normal end, 1 an unexpected failure (end_with_failure), 2 a
// command line the program does not take, 3 a second instance that left the settings file to
// the one already running.
inline constexpr int exit_normal = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_another_instance = 3;

// What reading a file found.
struct FileRead {
    enum class Result : std::uint8_t {
        read,         // `contents` holds the whole file
        missing,      // nothing of that name
        not_regular,  // a directory, a pipe, a device, a socket, or a symbolic link of
                      // another user is there; left alone
        unreadable,   // a regular file that is proved unreadable (no permission, larger than
                      // the limit): it may be set aside
        unavailable,  // the file could not be read now (out of descriptors or memory, an
                      // input/output error, interrupted): it is neither set aside nor replaced
    };
    Result result = Result::missing;
    std::string contents;
    std::string problem;  // all but read and missing: what is wrong, in words for the user
};

// Where a file was set aside: `name` on success, else `problem` in words for the user.
struct SetAside {
    std::string name;
    std::string problem;
};

// ---------------------------------------------------------------------------------------------
// Events coming up

struct Event {
    enum class Kind : std::uint8_t {
        click,           // window, control: the user clicked a control's own surface
        close_box,       // window: the user pressed the window's close box
        state_changed,   // window, value: the user minimized (1) or restored (0) the window
        shell_callback,  // window, value: the shell's callback message for an icon of the
                         // window's, carrying the mouse code `value` (a MouseCode)
        timer,           // timer, window: a timer's interval has passed
        end_session,     // the session is ending or the process was asked to stop
        process_ending,  // the process ends now without its windows (its display is gone):
                         // only what must be kept is saved, nothing is shown
        function_key,    // window, value: the user pressed the function key F<value> (1 ... 12)
                         // in the window, one the platform does not use for itself
        // value: the desktop's notification area appeared (1) or went away (0), icons and all
        notification_area,
        // window, value: the user chose item `value` of the tray menu set for `window`
        tray_menu_chosen,
        // window: the frame around the window (window_frame) became known or changed
        frame_changed,
    };
    Kind kind;
    WindowId window;
    ControlId control;
    TimerId timer;
    int value;

    // Events are made only through these, so each kind carries exactly its fields.
    // A click on a check box is a click: the program decides what the box then holds.
    static Event click(WindowId window, ControlId control) {
        return {Kind::click, window, control, TimerId::none, 0};
    }
    static Event close_box(WindowId window) {
        return {Kind::close_box, window, ControlId::none, TimerId::none, 0};
    }
    static Event state_changed(WindowId window, WindowState state) {
        return {Kind::state_changed, window, ControlId::none, TimerId::none,
                static_cast<int>(state)};
    }
    static Event shell_callback(WindowId window, MouseCode code) {
        return {Kind::shell_callback, window, ControlId::none, TimerId::none,
                static_cast<int>(code)};
    }
    static Event tick(TimerId timer, WindowId owner) {
        return {Kind::timer, owner, ControlId::none, timer, 0};
    }
    static Event end_session() { return {Kind::end_session, WindowId::none}; }
    static Event process_ending() { return {Kind::process_ending, WindowId::none}; }
    static Event function_key(WindowId window, int number) {
        return {Kind::function_key, window, ControlId::none, TimerId::none, number};
    }
    static Event notification_area(bool present) {
        return {Kind::notification_area, WindowId::none, ControlId::none, TimerId::none,
                present ? 1 : 0};
    }
    static Event tray_menu_chosen(WindowId owner, int item) {
        return {Kind::tray_menu_chosen, owner, ControlId::none, TimerId::none, item};
    }
    static Event frame_changed(WindowId window) {
        return {Kind::frame_changed, window, ControlId::none, TimerId::none, 0};
    }

    MouseCode mouse_code() const { return static_cast<MouseCode>(value); }
    WindowState window_state() const { return static_cast<WindowState>(value); }

  private:
    Event(Kind kind_of, WindowId window_of, ControlId control_of = ControlId::none,
          TimerId timer_of = TimerId::none, int value_of = 0)
        : kind(kind_of), window(window_of), control(control_of), timer(timer_of), value(value_of) {}
};

class EventSink {
  public:
    virtual void on_event(const Event& event) = 0;

  protected:
    ~EventSink() = default;
};

// ---------------------------------------------------------------------------------------------
// The platform

class Platform {
  public:
    virtual ~Platform() = default;

    // Where events go. Set once, before the first window is created. (A platform that passes
    // its calls on to another passes this on too.)
    virtual void set_event_sink(EventSink* sink) { sink_ = sink; }

    // -- Windows -------------------------------------------------------------------------------
    // A window is created hidden and normal. Destroying it destroys its controls and timers;
    // a modal wait for it then returns.
    virtual WindowId create_window(const WindowDesc& desc) = 0;
    virtual void destroy_window(WindowId window) = 0;
    virtual void set_window_caption(WindowId window, std::string_view caption) = 0;
    // Outer bounds, in the window system's coordinates (the form runtime adds the primary
    // monitor's corner): the client area is what the window's frame leaves inside them.
    virtual void set_window_bounds(WindowId window, const Rect& bounds) = 0;
    // The frame the system draws around the window. Where it is not known yet (an X11 window
    // manager frames a window once it is mapped) a guess, and a frame_changed event follows
    // when it becomes known or changes. A platform that lays out windows of its own making
    // (the simulation; the terminal, in character cells) reports none.
    virtual FrameInsets window_frame(WindowId window) {
        (void)window;
        return {};
    }
    virtual void set_window_visible(WindowId window, bool visible) = 0;
    // Applies a state chosen by the program; it raises no state_changed event.
    virtual void set_window_state(WindowId window, WindowState state) = 0;
    virtual void set_window_icon(WindowId window, IconId icon) = 0;
    // Paints the window (or one control of it) now, if anything of it has changed.
    virtual void repaint(WindowId window, ControlId control = ControlId::none) = 0;
    // The 32-bit handles that go into the shell record.
    virtual std::uint32_t native_window_handle(WindowId window) = 0;
    virtual std::uint32_t native_icon_handle(IconId icon) = 0;

    // Shows the window modally: the program's other windows take no input, timers and the
    // shell's callbacks go on. Returns when the window has been destroyed.
    virtual void run_modal(WindowId window) = 0;

    // -- Controls ------------------------------------------------------------------------------
    // Each new control lies above the siblings created before it.
    virtual ControlId create_control(WindowId window, const ControlDesc& desc) = 0;
    virtual void set_control_caption(ControlId control, std::string_view caption) = 0;
    virtual void set_control_bounds(ControlId control, const Rect& bounds) = 0;
    virtual void set_check_value(ControlId control, int value) = 0;
    virtual void append_list_line(ControlId control, std::string_view line) = 0;
    // Whether the control takes the keyboard focus from now on (see ControlDesc::takes_focus).
    // A control holding the focus when it stops taking it loses it to its window.
    virtual void set_control_takes_focus(ControlId control, bool takes_focus) = 0;
    // Whether the control is covered from now on (see ControlDesc::covered). A covered control
    // is drawn under what covers it either way, so a platform that tells no screen reader what
    // is shown (the terminal) may ignore it.
    virtual void set_control_covered(ControlId control, bool covered) {
        (void)control;
        (void)covered;
    }
    // How wide, in twips, a control of `kind` must be to show `text` whole on one line in the
    // platform's own dialog font: the text and the control's own parts (a check box's box, a
    // frame's caption inset, a button's edges).
    virtual double text_width(ControlKind kind, std::string_view text) = 0;

    // -- Timers --------------------------------------------------------------------------------
    // A timer created at time S ticks at S + I, S + 2I, ... on the window thread (S is the
    // start of one created a moment before, within TimerGrid::same_moment, so timers made
    // together tick together). A tick that falls due while the same timer's handler still runs
    // is not delivered.
    virtual TimerId create_timer(WindowId owner, int interval_ms) = 0;
    virtual void destroy_timer(TimerId timer) = 0;
    // An asleep timer costs nothing and delivers no ticks; woken, it ticks again on its grid
    // S + kI, never at a point of the grid that has already passed.
    virtual void set_timer_asleep(TimerId timer, bool asleep) = 0;

    // -- The event loop ------------------------------------------------------------------------
    // Runs the top-level wait: dispatches events until the program ends. Returns the process
    // exit code when the platform's loop stops by itself.
    virtual int run() = 0;
    // Runs every event already pending, then returns.
    virtual void yield() = 0;
    // Ends the program at once with the process exit code `exit_code` (exit_normal, ...): every
    // window goes, no further handler runs. Never returns to the caller; a platform may unwind
    // by an exception that does not derive from std::exception, so the logic never catches
    // everything with (...).
    [[noreturn]] virtual void end_program(int exit_code) = 0;
    // Ends the program after a failure nothing else handles: tells the user `text` (in words
    // for the user) in the platform's own way, takes the program's tray icon away and ends the
    // process with exit code 1; no handler of the program runs any more. The logic decides when
    // (windows/application.cpp); a platform calls it itself only when a native call it cannot
    // do without fails.
    [[noreturn]] virtual void end_with_failure(std::string_view text) = 0;

    // -- Dialog services -----------------------------------------------------------------------
    // Both block like a modal window while timers go on. A message box returns the button that
    // ended it.
    virtual MessageBoxChoice message_box(std::string_view text, std::string_view title,
                                         int style) = 0;
    // Pops up a menu at the mouse position on behalf of `owner` (which may be hidden); an item
    // whose caption is "-" is a separator, "&" marks a mnemonic. Returns the chosen item's
    // index, or -1 when the menu closed without a choice.
    virtual int popup_menu(WindowId owner, const std::vector<std::string>& captions) = 0;
    // The menu of the tray icon for hosts that draw the icon's menu themselves (D-Bus trays):
    // captions as for popup_menu, given before any right click; a choice comes back as a
    // tray_menu_chosen event for `owner`. Where a right click always reaches the program as
    // the shell's callback, there is nothing to do.
    virtual void set_tray_menu(WindowId owner, const std::vector<std::string>& captions) {
        (void)owner;
        (void)captions;
    }

    // -- System --------------------------------------------------------------------------------
    virtual ScreenMetrics screen() = 0;
    virtual MemoryStatus memory_status() = 0;
    // The shell's notification-icon call. The result is not reported. The shell later sends the
    // record's callback message to the record's window: a shell_callback event with the mouse
    // code.
    virtual void shell_notify_icon(ShellMessage message, const ShellRecord& record) = 0;
    // Whether the desktop has a notification area to put an icon in at all. Without one the
    // program minimizes to the taskbar instead, so the window never becomes unreachable. A
    // change later is reported as a notification_area event.
    virtual bool has_notification_area() = 0;

    // -- Files ---------------------------------------------------------------------------------
    // Replaces the file `name` in the current directory with `contents` in one atomic step,
    // flushed to the disk first, so that it holds either the old or the new contents whatever
    // happens. A symbolic link at the name is written through only when it belongs to the user
    // running the program or to root; anything but a regular file is never replaced. Returns
    // an empty string on success, or what failed, in words for the user.
    virtual std::string replace_file(const std::string& name, std::string_view contents) = 0;

    // -- Reading and holding the settings file -------------------------------------------------
    // Reads the file `name` in the current directory without ever blocking: only a regular
    // file is read (through symbolic links of the user's or root's only), and never more than
    // `limit` bytes. A failure that may pass (no descriptor or memory left, an input/output
    // error) is `unavailable`, never `unreadable`.
    virtual FileRead read_file(const std::string& name, std::size_t limit) = 0;
    // Renames the file `name` to `aside` (or `aside.1`, `aside.2`, ... when that is taken),
    // never replacing anything, so that its bytes are kept.
    virtual SetAside set_file_aside(const std::string& name, const std::string& aside) = 0;
    // Holds the file `name` for this process alone until the process ends (the system drops
    // the hold of a process that dies). False when another process holds it. Where the system
    // has no way to hold it (a file system without locks), it returns true.
    virtual bool hold_file(const std::string& name) = 0;

  protected:
    // The one up-call to the program, for every platform: the event goes to the sink, unless
    // there is none or events have stopped.
    void deliver(const Event& event) {
        if (sink_ != nullptr && !events_stopped_) {
            sink_->on_event(event);
        }
    }
    // From now on no event reaches the program: it is ending, and a handler run now would act
    // on windows that are going (end_program, end_with_failure, the platform's destructor).
    void stop_events() { events_stopped_ = true; }
    bool events_stopped() const { return events_stopped_; }

  private:
    EventSink* sink_ = nullptr;
    bool events_stopped_ = false;
};

}  // namespace tarnlow::platform
