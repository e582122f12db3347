// Top-level windows: their native classes, styles, window procedure and units.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tarnlow::win32 {

// Twips to pixels and back, by the screen's real resolution (the program is DPI-aware, so
// LOGPIXELSX is the true figure rather than a virtualised 96).
class Units {
  public:
    Units();
    double twips_per_pixel_x() const { return twips_per_pixel_x_; }
    double twips_per_pixel_y() const { return twips_per_pixel_y_; }
    int to_pixels_x(double twips) const;
    int to_pixels_y(double twips) const;

  private:
    double twips_per_pixel_x_ = 15;
    double twips_per_pixel_y_ = 15;
};

class Window;

// What the native windows report; the platform turns it into the program's events.
class WindowEvents {
  public:
    virtual void on_close_box(Window& window) = 0;
    virtual void on_state_changed(Window& window, platform::WindowState state) = 0;
    // Whether `message` is the shell's callback for an icon of this window's; if so it is
    // reported with the mouse code that lparam carries.
    virtual bool on_shell_callback(Window& window, UINT message, LPARAM lparam) = 0;
    // A child control's WM_COMMAND notification, from a window or a frame.
    virtual void on_command(HWND control, UINT code) = 0;
    virtual void on_frame_click(HWND frame) = 0;
    virtual void on_end_session() = 0;
    virtual void on_taskbar_created(HWND receiver) = 0;

  protected:
    ~WindowEvents() = default;
};

// Registers the native window class of each program window name once, and removes them all
// when the platform goes.
class WindowClasses {
  public:
    explicit WindowClasses(HINSTANCE instance) : instance_(instance) {}
    ~WindowClasses();
    WindowClasses(const WindowClasses&) = delete;
    WindowClasses& operator=(const WindowClasses&) = delete;

    // The class name for a window named `name` ("TarnlowForm1"), registered on first use.
    const std::string& get(const std::string& name, bool system_window_colour);

  private:
    HINSTANCE instance_;
    std::vector<std::string> names_;
};

// One top-level window. Owns its native window (and so its child controls).
class Window {
  public:
    Window(WindowEvents& events, platform::WindowId id, const platform::WindowDesc& desc,
           const std::string& class_name, HWND owner, const Units& units);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return hwnd_; }
    platform::WindowId id() const { return id_; }

    void set_caption(std::string_view caption);
    // The program's outer bounds.
    void set_bounds(const platform::Rect& bounds);
    // The caption and borders this system draws around the client area, in pixels: the
    // amounts AdjustWindowRectEx adds to each side.
    RECT frame() const;
    void set_visible(bool visible);
    void set_state(platform::WindowState state);
    void set_icons(HICON big, HICON small);
    // Paints the window's invalid parts now if a control changed since the last time.
    void paint_now();
    void note_change() { changed_ = true; }

    // Focus order of the focusable controls, by the program's tab index. Tab moves only
    // through those that take the focus now, as the logic says.
    void add_tab_stop(int tab_index, HWND control, bool takes_focus);
    void set_takes_focus(HWND control, bool takes_focus);
    void move_focus(bool backwards);

    // The window procedure of every program window class.
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  private:
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void apply_bounds();
    void restore_size();
    void focus_first();
    bool owns_focus_target(HWND control) const;

    WindowEvents& events_;
    platform::WindowId id_;
    const Units& units_;
    HWND hwnd_ = nullptr;
    platform::Rect bounds_;
    // The outer size last given to the native window, and how often since then a size the
    // window manager applied over it has been put back.
    SIZE applied_{0, 0};
    int size_restores_ = 0;
    bool changed_ = false;  // a control's text, place or state changed since the last paint
    bool close_box_ = true;
    bool minimize_box_ = false;  // the program's; a dialog may have the native style without it
    UINT taskbar_created_ = 0;
    platform::WindowState state_ = platform::WindowState::normal;
    // Set while this code changes the state itself, so only the user's changes are reported.
    bool applying_state_ = false;
    HWND saved_focus_ = nullptr;
    struct TabStop {
        int index = 0;
        HWND control = nullptr;
        bool takes_focus = false;
    };
    std::vector<TabStop> tab_stops_;
};

}  // namespace tarnlow::win32
