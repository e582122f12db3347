// Child controls: frames, labels, push buttons, check boxes, list boxes and pictures.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/platform.h"
#include "platform/win32/window.h"

namespace tarnlow::win32 {

// Registers the frame's own window class for the life of the platform.
class FrameClass {
  public:
    explicit FrameClass(HINSTANCE instance);
    ~FrameClass();
    FrameClass(const FrameClass&) = delete;
    FrameClass& operator=(const FrameClass&) = delete;

  private:
    HINSTANCE instance_;
};

// The controls' font: the dialog font at 8 points, by the screen's real resolution; and the
// same font at 96 dpi, by which text is also measured.
class DialogFont {
  public:
    // Twips per pixel at 96 dpi.
    static constexpr double reference_twips_per_pixel = 15;

    explicit DialogFont(const Units& units);
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;
    HFONT get() const { return font_; }
    HFONT reference() const { return reference_; }

  private:
    HFONT font_ = nullptr;
    HFONT reference_ = nullptr;
};

struct ControlLook {
    HFONT font = nullptr;
    HICON picture = nullptr;  // pictures: the icon they show
};

// Creates the native control as a child of `parent`, its id the program's control id. Each new
// control goes above its siblings. Returns null on failure.
HWND create_control(HWND parent, platform::ControlId id, const platform::ControlDesc& desc,
                    const Units& units, const ControlLook& look, WindowEvents& events);

void set_control_text(HWND control, std::string_view text);
void set_control_bounds(HWND control, const platform::Rect& bounds, const Units& units);
void set_check(HWND control, int value);
void append_line(HWND list_box, std::string_view line);

}  // namespace tarnlow::win32
