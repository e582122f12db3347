/*
 * Draws the controls of a terminal window, keeps a list box's scrolling and selection in range,
 * and carries out the platform's calls on controls. The free functions work on one Control and the
 * cells it is given; the TtyPlatform methods find the control in scene_ by its id, change its
 * state and report that through changed_if_visible(). An id the scene does not know is ignored by
 * the setters. Drawing, scrolling and hit testing of lists share list_lines_area(), so they agree
 * on which row shows which line.
 */
#include "platform/tty/controls.h"
#include "platform/tty/tty_platform.h"

#include <algorithm>
#include <cctype>

namespace tarnlow::tty {

using platform::ControlId;
using platform::WindowId;

using platform::ControlKind;

bool takes_focus(const Control& control) {
    // Which controls take the focus is the logic's to say.
    return control.desc.takes_focus;
}

// A button captioned "Reset" answers to 'r' without a marker, while a check box without one gives
// 0. The letter is lower-case, so a typed key has to be in lower case to match it.
char press_key(const Control& control) {
    Mnemonic mnemonic;
    const std::string text = plain_caption(control.desc.caption, &mnemonic);
    if (mnemonic.key != 0) {
        return mnemonic.key;
    }
    if (control.desc.kind == ControlKind::button && !text.empty() &&
        std::isgraph(static_cast<unsigned char>(text.front())) != 0) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
    }
    return 0;
}

namespace {

// For an even height this is the upper of the two middle rows: top 10 and height 4 give row 11.
int middle_row(const CellRect& cells) {
    return cells.top + (cells.height - 1) / 2;
}

int caption_width(const std::string& caption) {
    return static_cast<int>(plain_caption(caption).size());
}

void draw_frame(const Canvas& canvas, const Control& control, const CellRect& cells) {
    canvas.fill(cells);
    canvas.frame(cells);
    if (!control.desc.caption.empty() && cells.width > 2) {
        // Written after the border, over its top line. The clip leaves out both corners, so a long
        // caption cannot overwrite them.
        canvas.clipped(CellRect{cells.left + 1, cells.top, cells.width - 2, 1})
            .caption(cells.left + 1, cells.top, control.desc.caption);
    }
}

// A label uses its top row alone, however tall it is; the caption is not wrapped.
void draw_label(const Canvas& canvas, const Control& control, const CellRect& cells) {
    canvas.fill(cells);
    const int width = caption_width(control.desc.caption);
    // A text wider than its label starts at the label's left edge and is cut at its right.
    const int column = control.desc.centred && width < cells.width
                           ? cells.left + (cells.width - width) / 2
                           : cells.left;
    canvas.clipped(cells).caption(column, cells.top, control.desc.caption);
}

void draw_button(const Canvas& canvas, const Control& control, const CellRect& cells,
                 bool focused) {
    canvas.fill(cells);
    const int text_width = caption_width(control.desc.caption);
    const int row = middle_row(cells);
    const int attrs = focused ? attr_reverse : attr_normal;
    const Canvas inside = canvas.clipped(cells);
    // The letter that presses it is underlined, as a mnemonic is.
    const std::string& caption = control.desc.caption;
    // Agrees with press_key(): a caption with no '&' gets one in front, so caption() underlines
    // the letter that presses the button. Widths are measured without markers, so the added one
    // shifts nothing.
    const bool first_letter = caption.find('&') == std::string::npos && !caption.empty() &&
                              std::isgraph(static_cast<unsigned char>(caption.front())) != 0;
    const std::string marked = first_letter ? "&" + caption : caption;
    // The 4 is for "[ " and " ]". "Reset" needs 9 cells; in 8 it takes this branch and loses its
    // closing bracket.
    if (text_width + 4 > cells.width) {
        // Too narrow for its caption: drawn from its left edge and cut at its right.
        const int next = inside.text(cells.left, row, "[ ", attrs);
        inside.text(inside.caption(next, row, marked, attrs), row, " ]", attrs);
        return;
    }
    // The brackets stand at the edges of the cells that take the button's clicks, the caption
    // centred between them ("[    Reset    ]"), so no blank cell presses a button.
    inside.fill(CellRect{cells.left, row, cells.width, 1}, attrs);
    inside.text(cells.left, row, "[", attrs);
    inside.text(cells.right() - 1, row, "]", attrs);
    inside.caption(cells.left + (cells.width - text_width) / 2, row, marked, attrs);
}

void draw_check_box(const Canvas& canvas, const Control& control, const CellRect& cells,
                    bool focused) {
    canvas.fill(cells);
    // 1 is checked and 2 is the third state; other values are drawn as unchecked.
    const char* mark = control.check_value == 1   ? "[X] "
                       : control.check_value == 2 ? "[-] "
                                                  : "[ ] ";
    const int row = middle_row(cells);
    const Canvas inside = canvas.clipped(cells);
    const int next = inside.text(cells.left, row, mark);
    // Focus reverses the caption and leaves the mark as it is.
    inside.caption(next, row, control.desc.caption, focused ? attr_reverse : attr_normal);
}

void draw_list_box(const Canvas& canvas, const Control& control, const CellRect& cells,
                   bool focused) {
    canvas.fill(cells);
    const CellRect area = list_lines_area(cells);
    // The two differ when the list is large enough for a border; the scroll marks below need that
    // border as well.
    if (area != cells) {
        canvas.frame(cells);
    }
    const Canvas inside = canvas.clipped(area);
    for (int row = 0; row < area.height; ++row) {
        const int line = control.list_top + row;
        // Rows past the last line keep the blanks of the fill above.
        if (line >= static_cast<int>(control.lines.size())) {
            break;
        }
        const bool selected = line == control.list_selected;
        // Without the focus the selected line is bold, so it can still be told apart.
        const int attrs = selected ? (focused ? attr_reverse : attr_bold) : attr_normal;
        if (selected) {
            // Carries the bar across the full width, beyond the end of a short line.
            inside.fill(CellRect{area.left, area.top + row, area.width, 1}, attrs);
        }
        inside.text(area.left, area.top + row, control.lines[static_cast<std::size_t>(line)],
                    attrs);
    }
    // Scroll marks where lines lie beyond the top or the bottom.
    if (area != cells) {
        // The marks stand on the right border, outside `area`, so they need the wider clip. With
        // 20 lines and 5 rows, a list_top of 3 shows both marks and a list_top of 15 shows just
        // "^".
        const Canvas marks = canvas.clipped(cells);
        if (control.list_top > 0) {
            marks.text(cells.right() - 1, area.top, "^");
        }
        if (control.list_top + area.height < static_cast<int>(control.lines.size())) {
            marks.text(cells.right() - 1, area.bottom() - 1, "v");
        }
    }
}

void draw_picture(const Canvas& canvas, const Control& control, const CellRect& cells) {
    canvas.fill(cells);
    const char* letter = control.desc.picture == platform::IconId::setup ? "S" : "T";
    if (cells.height >= 3 && cells.width >= 3) {
        canvas.clipped(cells).frame(cells);
        canvas.clipped(cells).text(cells.left + cells.width / 2, middle_row(cells), letter,
                                   attr_bold);
        return;
    }
    // Fewer than 3 columns would give a negative offset; the letter's brackets then start at the
    // left edge and are cut by the clip.
    const int column = cells.left + std::max(0, (cells.width - 3) / 2);
    const Canvas inside = canvas.clipped(cells);
    const int next = inside.text(column, middle_row(cells), "[");
    inside.text(inside.text(next, middle_row(cells), letter, attr_bold), middle_row(cells), "]");
}

}  // namespace

void draw_control(const Canvas& canvas, const Control& control, const CellRect& cells,
                  bool focused) {
    switch (control.desc.kind) {
        case ControlKind::frame:
            draw_frame(canvas, control, cells);
            break;
        case ControlKind::label:
            draw_label(canvas, control, cells);
            break;
        case ControlKind::button:
            draw_button(canvas, control, cells, focused);
            break;
        case ControlKind::check_box:
            draw_check_box(canvas, control, cells, focused);
            break;
        case ControlKind::list_box:
            draw_list_box(canvas, control, cells, focused);
            break;
        case ControlKind::picture:
            draw_picture(canvas, control, cells);
            break;
    }
}

CellRect list_lines_area(const CellRect& cells) {
    // A list too small for a border shows its lines edge to edge.
    return cells.height >= 3 && cells.width >= 3 ? cells.inset(1) : cells;
}

bool scroll_list_to(Control& list, int top, const CellRect& cells) {
    const int shown = std::max(1, list_lines_area(cells).height);
    // The last top that still fills the view: 20 lines with 5 shown give 15, so a request for 18
    // stops at 15. A list shorter than its view stays at 0.
    const int last_top = std::max(0, static_cast<int>(list.lines.size()) - shown);
    const int clamped = std::clamp(top, 0, last_top);
    if (clamped == list.list_top) {
        return false;
    }
    list.list_top = clamped;
    return true;
}

bool move_list_selection(Control& list, int delta, const CellRect& cells) {
    const int count = static_cast<int>(list.lines.size());
    if (count == 0) {
        return false;
    }
    const int from = list.list_selected < 0 ? (delta > 0 ? -1 : count) : list.list_selected;
    const int selected = std::clamp(from + delta, 0, count - 1);
    const int shown = std::max(1, list_lines_area(cells).height);
    // Must be worked out before the assignment below, which would make the two equal.
    bool moved = selected != list.list_selected;
    list.list_selected = selected;
    if (selected < list.list_top) {
        // The call stands to the left of || so that it runs even when `moved` is already true; the
        // other way round the list would not scroll.
        moved = scroll_list_to(list, selected, cells) || moved;
    } else if (selected >= list.list_top + shown) {
        moved = scroll_list_to(list, selected - shown + 1, cells) || moved;
    }
    return moved;
}

int list_line_at(const Control& list, const CellRect& cells, int column, int row) {
    const CellRect area = list_lines_area(cells);
    if (!area.contains(column, row)) {
        return -1;
    }
    const int line = list.list_top + row - area.top;
    return line < static_cast<int>(list.lines.size()) ? line : -1;
}

ControlId TtyPlatform::create_control(WindowId window, const platform::ControlDesc& desc) {
    // The number is used up only once the scene has taken the control, so a refused one leaves no
    // gap in the ids.
    const ControlId id{last_control_id_ + 1};
    if (scene_.add_control(id, window, desc) == nullptr) {
        return ControlId::none;
    }
    ++last_control_id_;
    changed_if_visible(window);
    return id;
}

void TtyPlatform::set_control_caption(ControlId id, std::string_view caption) {
    Control* control = scene_.find_control(id);
    // Setting the same caption again reports no change. The bounds and the check value are
    // compared in the same way.
    if (control != nullptr && control->desc.caption != caption) {
        control->desc.caption = caption;
        changed_if_visible(control->window);
    }
}

void TtyPlatform::set_control_bounds(ControlId id, const platform::Rect& bounds) {
    Control* control = scene_.find_control(id);
    if (control == nullptr) {
        return;
    }
    // A reference to the control's own bounds, so the comparison has to come before they are
    // overwritten.
    const platform::Rect& old = control->desc.bounds;
    if (old.left != bounds.left || old.top != bounds.top || old.width != bounds.width ||
        old.height != bounds.height) {
        control->desc.bounds = bounds;
        changed_if_visible(control->window);
    }
}

void TtyPlatform::set_check_value(ControlId id, int value) {
    Control* control = scene_.find_control(id);
    if (control != nullptr && control->check_value != value) {
        control->check_value = value;
        changed_if_visible(control->window);
    }
}

void TtyPlatform::append_list_line(ControlId id, std::string_view line) {
    if (Control* control = scene_.find_control(id)) {
        // Goes to the end of the list; scroll position and selection stay where they are, so a new
        // line may lie out of view.
        control->lines.emplace_back(line);
        changed_if_visible(control->window);
    }
}

void TtyPlatform::set_control_takes_focus(ControlId id, bool takes) {
    if (Control* control = scene_.find_control(id)) {
        control->desc.takes_focus = takes;
        // A control that stops taking the focus must give it up, or its window would go on naming
        // it as focused. The focus goes to no control, not to a neighbour.
        if (!takes) {
            if (Window* window = scene_.find_window(control->window);
                window != nullptr && window->focus == id) {
                window->focus = ControlId::none;
            }
        }
        changed_if_visible(control->window);
    }
}

double TtyPlatform::text_width(platform::ControlKind kind, std::string_view text) {
    // One column a character; what each control draws beside its text (see controls.cpp): a
    // button's "[ " and " ]", a check box's "[X] ", a frame's two corners.
    int parts = 0;
    if (kind == platform::ControlKind::button || kind == platform::ControlKind::check_box) {
        parts = 4;
    } else if (kind == platform::ControlKind::frame) {
        parts = 2;
    }
    // Markers take no column: a button "&OK" is 2 + 4 = 6 columns, returned as 6 times
    // twips_per_column. The extra columns must stay in step with the drawing functions above, or a
    // control sized by this width would cut its caption.
    const auto plain = static_cast<int>(plain_caption(text).size());
    return (plain + parts) * twips_per_column;
}

}  // namespace tarnlow::tty
