#include "platform/win32/controls.h"
#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarnlow::win32 {

using platform::ControlId;
using platform::Event;
using platform::WindowId;

namespace {

using platform::ControlKind;

constexpr const char* frame_class_name = "TarnlowFrame";
// The frame's window bytes: the events it reports to, its font, and its caption's inset from
// the left edge and the gap cleared on each side of it, in pixels at the screen's dpi.
constexpr int frame_events_slot = 0;
constexpr int frame_font_slot = sizeof(LONG_PTR);
constexpr int frame_inset_slot = 2 * sizeof(LONG_PTR);
constexpr int frame_gap_slot = 3 * sizeof(LONG_PTR);
constexpr int frame_slots = 4;
// The frame caption's inset and gap (8 and 2 pixels at 96 dpi), and what is added to a
// measured text for the rounding of twips to pixels (4 pixels at 96 dpi), in twips.
constexpr double frame_caption_inset = 120;
constexpr double frame_caption_gap = 30;
constexpr double rounding_allowance = 60;
// A push button's padding inside its edge (3 pixels at 96 dpi), in twips.
constexpr double button_padding = 45;

WindowEvents* frame_events(HWND frame) {
    return reinterpret_cast<WindowEvents*>(GetWindowLongPtrA(frame, frame_events_slot));
}

void paint_frame(HWND frame) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(frame, &paint);
    RECT client{};
    GetClientRect(frame, &client);
    const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrA(frame, frame_font_slot));
    const HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);

    char text[256];
    const int length = GetWindowTextA(frame, text, sizeof text);
    // An etched outline like a group box's, its top line through the middle of the caption.
    RECT edge = client;
    if (length > 0) {
        edge.top += metrics.tmHeight / 2;
    }
    DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
    if (length > 0) {
        const auto inset = static_cast<int>(GetWindowLongPtrA(frame, frame_inset_slot));
        const auto gap_width = static_cast<int>(GetWindowLongPtrA(frame, frame_gap_slot));
        RECT caption{inset, 0, client.right - inset, metrics.tmHeight};
        DrawTextA(dc, text, length, &caption, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
        RECT gap = caption;
        InflateRect(&gap, gap_width, 0);
        FillRect(dc, &gap, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, text, length, &caption, DT_SINGLELINE | DT_LEFT);
    }
    if (old_font != nullptr) {
        SelectObject(dc, old_font);
    }
    EndPaint(frame, &paint);
}

// A frame is a container that reports clicks on its own surface (not on its children).
LRESULT CALLBACK frame_procedure(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
            SetWindowLongPtrA(frame, frame_events_slot,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_PAINT:
            paint_frame(frame);
            return 0;
        case WM_SETFONT:
            SetWindowLongPtrA(frame, frame_font_slot, static_cast<LONG_PTR>(wparam));
            if (LOWORD(lparam) != 0) {
                InvalidateRect(frame, nullptr, TRUE);
            }
            return 0;
        case WM_GETFONT:
            return GetWindowLongPtrA(frame, frame_font_slot);
        case WM_SETTEXT: {
            const LRESULT result = DefWindowProcA(frame, message, wparam, lparam);
            InvalidateRect(frame, nullptr, TRUE);
            return result;
        }
        case WM_LBUTTONDOWN:
            SetCapture(frame);
            return 0;
        case WM_LBUTTONUP:
            // A click is a press and a release on the frame itself.
            if (GetCapture() == frame) {
                ReleaseCapture();
                RECT client{};
                GetClientRect(frame, &client);
                const POINT point{static_cast<short>(LOWORD(lparam)),
                                  static_cast<short>(HIWORD(lparam))};
                if (PtInRect(&client, point) != 0 && frame_events(frame) != nullptr) {
                    frame_events(frame)->on_frame_click(frame);
                }
            }
            return 0;
        case WM_COMMAND:
            // Controls inside a frame notify the frame, not the window: pass them on.
            if (lparam != 0 && frame_events(frame) != nullptr) {
                frame_events(frame)->on_command(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(frame, message, wparam, lparam);
}

LONG button_type(HWND control) {
    return GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
}

}  // namespace

FrameClass::FrameClass(HINSTANCE instance) : instance_(instance) {
    WNDCLASSEXA frame_class{};
    frame_class.cbSize = sizeof frame_class;
    frame_class.lpfnWndProc = &frame_procedure;
    frame_class.cbWndExtra = frame_slots * sizeof(LONG_PTR);
    frame_class.hInstance = instance;
    frame_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frame_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    frame_class.lpszClassName = frame_class_name;
    RegisterClassExA(&frame_class);
}

FrameClass::~FrameClass() {
    UnregisterClassA(frame_class_name, instance_);
}

namespace {

HFONT dialog_font(int pixels) {
    // "MS Shell Dlg" is the system's alias for its dialog face; a negative height asks for the
    // character height.
    return CreateFontA(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "MS Shell Dlg");
}

// 8 points are 160 twips.
constexpr double dialog_font_twips = 160;

}  // namespace

DialogFont::DialogFont(const Units& units)
    : font_(dialog_font(units.to_pixels_y(dialog_font_twips))),
      reference_(dialog_font(static_cast<int>(
          std::lround(dialog_font_twips / DialogFont::reference_twips_per_pixel)))) {}

DialogFont::~DialogFont() {
    for (HFONT font : {font_, reference_}) {
        if (font != nullptr) {
            DeleteObject(font);
        }
    }
}

HWND create_control(HWND parent, platform::ControlId id, const platform::ControlDesc& desc,
                    const Units& units, const ControlLook& look, WindowEvents& events) {
    // Siblings clip each other so that the z-order decides which one shows where they overlap.
    // A covered control is not shown at all, so screen readers do not find it either.
    DWORD style = WS_CHILD | (desc.covered ? 0 : WS_VISIBLE) | WS_CLIPSIBLINGS;
    DWORD ex_style = 0;
    const char* class_name = "STATIC";
    const char* text = desc.caption.c_str();
    void* create_parameter = nullptr;
    switch (desc.kind) {
        case ControlKind::frame:
            class_name = frame_class_name;
            style |= WS_CLIPCHILDREN;
            create_parameter = &events;
            break;
        case ControlKind::label:
            // SS_NOTIFY makes the label answer hit tests itself, so a click on its text lands
            // on the label (which ignores it) instead of falling through to the frame under it.
            style |= SS_NOTIFY | (desc.centred ? SS_CENTER : SS_LEFT);
            break;
        case ControlKind::button:
            class_name = "BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        case ControlKind::check_box:
            class_name = "BUTTON";
            // Not an automatic box: the program decides what a clicked box holds.
            style |= WS_TABSTOP | BS_CHECKBOX;
            break;
        case ControlKind::list_box:
            class_name = "LISTBOX";
            // Whole rows only: the list's height is cut to the last row that fits, so no half
            // row shows at its bottom.
            style |= WS_TABSTOP | WS_VSCROLL;
            ex_style |= WS_EX_CLIENTEDGE;
            text = "";
            break;
        case ControlKind::picture:
            // SS_REALSIZECONTROL scales the icon to the control instead of the control to it.
            style |= SS_ICON | SS_REALSIZECONTROL;
            text = "";
            break;
    }
    HWND control =
        CreateWindowExA(ex_style, class_name, text, style, units.to_pixels_x(desc.bounds.left),
                        units.to_pixels_y(desc.bounds.top), units.to_pixels_x(desc.bounds.width),
                        units.to_pixels_y(desc.bounds.height), parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                        GetModuleHandleA(nullptr), create_parameter);
    if (control == nullptr) {
        return nullptr;
    }
    if (desc.kind == ControlKind::frame) {
        SetWindowLongPtrA(control, frame_inset_slot, units.to_pixels_x(frame_caption_inset));
        SetWindowLongPtrA(control, frame_gap_slot, units.to_pixels_x(frame_caption_gap));
    }
    if (look.font != nullptr) {
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(look.font), FALSE);
    }
    if (desc.kind == ControlKind::picture && look.picture != nullptr) {
        SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(look.picture), 0);
    }
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return control;
}

void set_control_text(HWND control, std::string_view text) {
    SetWindowTextA(control, std::string(text).c_str());
}

void set_control_bounds(HWND control, const platform::Rect& bounds, const Units& units) {
    SetWindowPos(control, nullptr, units.to_pixels_x(bounds.left), units.to_pixels_y(bounds.top),
                 units.to_pixels_x(bounds.width), units.to_pixels_y(bounds.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void set_check(HWND control, int value) {
    // A two-state box cannot show grey: it is a three-state box while it is grey.
    const LONG type = value == 2 ? BS_3STATE : BS_CHECKBOX;
    if (button_type(control) != type) {
        SendMessageA(control, BM_SETSTYLE, static_cast<WPARAM>(type), TRUE);
    }
    SendMessageA(control, BM_SETCHECK,
                 value == 2   ? BST_INDETERMINATE
                 : value == 1 ? BST_CHECKED
                              : BST_UNCHECKED,
                 0);
}

void append_line(HWND list_box, std::string_view line) {
    SendMessageA(list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(line).c_str()));
}

ControlId Win32Platform::create_control(WindowId window, const platform::ControlDesc& desc) {
    Window* target = find_window(window);
    if (target == nullptr) {
        return ControlId::none;
    }
    HWND parent = target->hwnd();
    if (Control* frame = find_control(desc.parent); frame != nullptr && frame->window == window) {
        parent = frame->hwnd;
    }
    const ControlId id{next_control_++};
    const ControlLook look{font_.get(), big_icon(desc.picture)};
    HWND hwnd = win32::create_control(parent, id, desc, units_, look, *this);
    if (hwnd == nullptr) {
        end_with_failure("Could not create the control " + desc.name + ".");
    }
    controls_.push_back(Control{id, window, desc.kind, hwnd});
    // Which controls take the focus is the logic's to say.
    if (desc.tab_index >= 0) {
        target->add_tab_stop(desc.tab_index, hwnd, desc.takes_focus);
    }
    return id;
}

void Win32Platform::set_control_caption(ControlId control, std::string_view caption) {
    if (Control* target = find_control(control)) {
        set_control_text(target->hwnd, caption);
        note_change(*target);
    }
}

void Win32Platform::note_change(const Control& control) {
    if (Window* window = find_window(control.window)) {
        window->note_change();
    }
}

void Win32Platform::set_control_bounds(ControlId control, const platform::Rect& bounds) {
    if (Control* target = find_control(control)) {
        win32::set_control_bounds(target->hwnd, bounds, units_);
        note_change(*target);
    }
}

void Win32Platform::set_check_value(ControlId control, int value) {
    if (Control* target = find_control(control);
        target != nullptr && target->kind == ControlKind::check_box) {
        set_check(target->hwnd, value);
        note_change(*target);
    }
}

void Win32Platform::append_list_line(ControlId control, std::string_view line) {
    if (Control* target = find_control(control);
        target != nullptr && target->kind == ControlKind::list_box) {
        append_line(target->hwnd, line);
        note_change(*target);
    }
}

void Win32Platform::set_control_takes_focus(ControlId control, bool takes_focus) {
    if (Control* target = find_control(control)) {
        if (Window* window = find_window(target->window)) {
            window->set_takes_focus(target->hwnd, takes_focus);
        }
    }
}

void Win32Platform::set_control_covered(ControlId control, bool covered) {
    if (Control* target = find_control(control)) {
        ShowWindow(target->hwnd, covered ? SW_HIDE : SW_SHOWNA);
        note_change(*target);
    }
}

double Win32Platform::text_width(ControlKind kind, std::string_view text) {
    // Measured in the font at the screen's dpi and in the same font at 96 dpi, the dpi the
    // windows were designed at, and the wider in twips taken: a font's pixel sizes are whole,
    // so at 120 dpi its text is narrower than 1.25 times its 96-dpi text. So each window is
    // as many twips wide at every dpi (N/96 times its 96-dpi size in pixels), wider only where
    // the font at this dpi needs it.
    HDC screen = GetDC(nullptr);
    SIZE extent{0, 0};
    SIZE reference{0, 0};
    const HGDIOBJ old_font = SelectObject(screen, font_.reference());
    GetTextExtentPoint32A(screen, text.data(), static_cast<int>(text.size()), &reference);
    SelectObject(screen, font_.get());
    GetTextExtentPoint32A(screen, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, old_font);
    ReleaseDC(nullptr, screen);
    // The parts each control draws beside its text: a check box's box and the gap after it, a
    // frame's caption inset and gaps (see paint_frame), a button's edges and padding; and an
    // allowance for the rounding of twips to pixels. The system's metrics are pixels at the
    // screen's dpi already.
    const double twips_per_pixel = units_.twips_per_pixel_x();
    double parts = rounding_allowance;
    if (kind == ControlKind::check_box) {
        parts += GetSystemMetrics(SM_CXMENUCHECK) * twips_per_pixel + rounding_allowance;
    } else if (kind == ControlKind::frame) {
        parts += 2 * (frame_caption_inset + frame_caption_gap);
    } else if (kind == ControlKind::button) {
        parts += 2 * (GetSystemMetrics(SM_CXEDGE) * twips_per_pixel + button_padding);
    }
    return std::max(extent.cx * twips_per_pixel,
                    reference.cx * DialogFont::reference_twips_per_pixel) +
           parts;
}

void Win32Platform::on_command(HWND hwnd, UINT code) {
    const ControlId id{static_cast<std::uint32_t>(GetDlgCtrlID(hwnd))};
    const Control* found = find_control(id);
    if (found == nullptr || found->hwnd != hwnd || code != BN_CLICKED) {
        // Labels' STN_CLICKED (the same code) is swallowed below; nothing else is reported.
        return;
    }
    // A check box does not turn itself over (BS_CHECKBOX): the program answers the click.
    if (found->kind == ControlKind::button || found->kind == ControlKind::check_box) {
        deliver(Event::click(found->window, id));
    }
}

void Win32Platform::on_frame_click(HWND frame) {
    Control* control = find_control(frame);
    if (control == nullptr) {
        return;
    }
    deliver(
        Event::click(control->window, ControlId{static_cast<std::uint32_t>(GetDlgCtrlID(frame))}));
}

}  // namespace tarnlow::win32
