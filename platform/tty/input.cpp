// Keys and clicks: translated from curses, and sent to what takes them. Dialogs of the
// platform take everything while open; otherwise the innermost modal window, or the topmost
// window when none is modal, takes the keys and the clicks on it. The notification area and
// its keys work whatever is open, as the shell's icon does on a desktop.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/shell_record.h"
#include "platform/tty/curses_api.h"
#include "platform/tty/tty_platform.h"

namespace tarnlow::tty {

using platform::ControlId;
using platform::ControlKind;
using platform::Event;
using platform::WindowId;

namespace {

KeyPress translate(int code) {
    switch (code) {
        case '\t':
            return {Key::tab};
        case KEY_BTAB:
            return {Key::back_tab};
        case '\r':
        case '\n':
        case KEY_ENTER:
            return {Key::enter};
        case ' ':
            return {Key::space};
        case 27:
            return {Key::escape};
        case KEY_UP:
            return {Key::up};
        case KEY_DOWN:
            return {Key::down};
        case KEY_LEFT:
            return {Key::left};
        case KEY_RIGHT:
            return {Key::right};
        case KEY_PPAGE:
            return {Key::page_up};
        case KEY_NPAGE:
            return {Key::page_down};
        // Find and Select are where some terminals' descriptions put Home and End.
        case KEY_HOME:
        case KEY_FIND:
            return {Key::home};
        case KEY_END:
        case KEY_SELECT:
            return {Key::end};
        case 12:  // Ctrl-L, the terminal's own "draw it all again"
            return {Key::redraw};
        default:
            break;
    }
    if (code == KEY_F(4)) {
        return {Key::close};
    }
    if (code == KEY_F(8)) {
        return {Key::minimize};
    }
    if (code == KEY_F(9)) {
        return {Key::tray_click};
    }
    // F10, and Shift-F10, the desktop's key for a context menu (F22 on most terminals).
    if (code == KEY_F(10) || code == KEY_F(22)) {
        return {Key::tray_menu};
    }
    for (int number = 1; number <= 12; ++number) {
        if (code == KEY_F(number)) {
            return {Key::function, 0, number};
        }
    }
    if (code > ' ' && code < 0x7f) {
        return {Key::character, static_cast<char>(std::tolower(code))};
    }
    return {};
}

// How long an Escape waits for the digit that makes it a function key; after it, the Escape
// is a key of its own (Esc Esc gives it at once).
constexpr auto escape_wait = std::chrono::milliseconds(1000);

}  // namespace

void TtyPlatform::take_key(int code) {
    // Esc and a digit stand for a function key (Esc 1 for F1 ... Esc 0 for F10), for terminals
    // that have none, as other terminal programs take them.
    Pending key{Pending::Kind::key};
    key.code = code;
    if (escape_held_) {
        escape_held_ = false;
        if (code >= '0' && code <= '9') {
            key.code = KEY_F(code == '0' ? 10 : code - '0');
        } else {
            Pending escape{Pending::Kind::key};
            escape.code = 27;
            pending_.push_back(escape);
            if (code == 27) {
                return;  // Esc Esc: the Escape at once
            }
        }
    } else if (code == 27) {
        escape_held_ = true;
        escape_deadline_ = monotonic_now() + escape_wait;
        return;
    }
    pending_.push_back(key);
}

void TtyPlatform::release_escape() {
    if (escape_held_) {
        escape_held_ = false;
        Pending escape{Pending::Kind::key};
        escape.code = 27;
        pending_.push_back(escape);
    }
}

void TtyPlatform::take_mouse(int column, int row, unsigned long bits) {
    // Curses joins a press and its release read together into a click, and two such into a
    // double click (releases are in its mask so that it keeps track of the buttons); each
    // counts as that many presses. They are queued one by one, each acted on in its turn (the
    // first may open a dialog the next one meets).
    const auto presses = [bits](unsigned long pressed, unsigned long clicked, unsigned long doubled,
                                unsigned long tripled) {
        return (bits & tripled) != 0               ? 3
               : (bits & doubled) != 0             ? 2
               : (bits & (pressed | clicked)) != 0 ? 1
                                                   : 0;
    };
    release_escape();
    Pending press{Pending::Kind::mouse};
    press.column = column;
    press.row = row;
    press.buttons = BUTTON1_PRESSED;
    for (int n = presses(BUTTON1_PRESSED, BUTTON1_CLICKED, BUTTON1_DOUBLE_CLICKED,
                         BUTTON1_TRIPLE_CLICKED);
         n > 0; --n) {
        pending_.push_back(press);
    }
    press.buttons = BUTTON3_PRESSED;
    for (int n = presses(BUTTON3_PRESSED, BUTTON3_CLICKED, BUTTON3_DOUBLE_CLICKED,
                         BUTTON3_TRIPLE_CLICKED);
         n > 0; --n) {
        pending_.push_back(press);
    }
    if (const auto wheel = bits & static_cast<unsigned long>(BUTTON4_PRESSED | BUTTON5_PRESSED);
        wheel != 0) {
        press.buttons = wheel;
        pending_.push_back(press);
    }
}

void TtyPlatform::on_key(int code) {
    const KeyPress key = translate(code);
    if (key.key == Key::none) {
        return;
    }
    if (key.key == Key::redraw) {
        terminal_.redraw_all();
        changed();
        return;
    }
    if (too_small()) {
        return;  // the windows are not shown, so no key acts on them; Ctrl-C still ends
    }
    if (!overlays_.empty()) {
        std::visit([&](auto* open) { press(*open, key); }, overlays_.back());
        changed();
        return;
    }
    if (key.key == Key::tray_click || key.key == Key::tray_menu) {
        tray_callback(key.key == Key::tray_click ? platform::MouseCode::left_down
                                                 : platform::MouseCode::right_down);
        return;
    }
    Window* window = input_window();
    if (key.key == Key::minimize) {
        if (window != nullptr && window->desc.minimize_box) {
            minimize(*window);
            return;
        }
        if (window == nullptr && modal_stack_.empty()) {
            // Nothing is in front: F8 brings back the last minimized taskbar window.
            const auto& order = scene_.z_order();
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                Window* candidate = scene_.find_window(*it);
                if (candidate != nullptr && candidate->visible && candidate->desc.in_taskbar &&
                    candidate->state == platform::WindowState::minimized) {
                    restore_from_taskbar(*candidate);
                    return;
                }
            }
        }
        return;
    }
    if (window == nullptr) {
        return;
    }
    switch (key.key) {
        case Key::close:
            if (window->desc.close_box) {
                deliver(Event::close_box(window->id));
            }
            break;
        case Key::tab:
            move_focus(*window, 1);
            break;
        case Key::back_tab:
            move_focus(*window, -1);
            break;
        case Key::enter:
        case Key::space: {
            const ControlId focused = scene_.focus(*window);
            const Control* control = scene_.find_control(focused);
            if (control != nullptr && control->desc.kind != ControlKind::list_box) {
                press_control(*window, focused);
            }
            break;
        }
        case Key::up:
        case Key::down:
        case Key::page_up:
        case Key::page_down:
        case Key::home:
        case Key::end:
            if (scroll_focused_list(*window, key.key)) {
                changed();
            }
            break;
        case Key::character:
            press_letter(*window, key.character);
            break;
        case Key::function:
            deliver(Event::function_key(window->id, key.number));
            break;
        default:
            break;
    }
}

void TtyPlatform::move_focus(Window& window, int step) {
    const auto order = scene_.tab_order(window);
    if (order.empty()) {
        return;
    }
    const auto current = std::find(order.begin(), order.end(), scene_.focus(window));
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    // From no focus, Tab goes to the first control and Shift-Tab to the last.
    const std::ptrdiff_t index =
        current == order.end() ? (step > 0 ? -1 : count) : current - order.begin();
    window.focus = order[static_cast<std::size_t>((index + step + count) % count)];
    changed();
}

void TtyPlatform::press_control(Window& window, ControlId id) {
    Control* control = scene_.find_control(id);
    if (control == nullptr) {
        return;
    }
    if (takes_focus(*control) && window.focus != id) {
        window.focus = id;
        changed();
    }
    if (control->desc.kind == ControlKind::list_box) {
        return;
    }
    // A check box too: the program answers with the value the box then shows.
    deliver(Event::click(window.id, id));
}

void TtyPlatform::press_letter(Window& window, char letter) {
    // The control that shows the letter: only one the user can move the focus to, which the
    // logic says is one the user can see (the hidden buttons laid under frames share letters
    // with visible ones).
    const CellRect area = desktop();
    const Control* chosen = nullptr;
    for (const PlacedControl& placed : scene_.placed_controls(window, area)) {
        const Control* control = scene_.find_control(placed.id);
        if (control == nullptr || press_key(*control) != letter || !takes_focus(*control)) {
            continue;
        }
        if (chosen == nullptr ||
            (control->desc.tab_index >= 0 &&
             (chosen->desc.tab_index < 0 || control->desc.tab_index < chosen->desc.tab_index))) {
            chosen = control;
        }
    }
    if (chosen != nullptr) {
        press_control(window, chosen->id);
    }
}

bool TtyPlatform::scroll_focused_list(Window& window, Key key) {
    const ControlId focused = scene_.focus(window);
    Control* list = scene_.find_control(focused);
    if (list == nullptr || list->desc.kind != ControlKind::list_box) {
        return false;
    }
    const auto placed = scene_.placed_controls(window, desktop());
    const auto found = std::find_if(placed.begin(), placed.end(),
                                    [&](const PlacedControl& p) { return p.id == focused; });
    if (found == placed.end()) {
        return false;
    }
    const int page = std::max(1, list_lines_area(found->cells).height - 1);
    const int count = static_cast<int>(list->lines.size());
    switch (key) {
        case Key::up:
            return move_list_selection(*list, -1, found->cells);
        case Key::down:
            return move_list_selection(*list, 1, found->cells);
        case Key::page_up:
            return move_list_selection(*list, -page, found->cells);
        case Key::page_down:
            return move_list_selection(*list, page, found->cells);
        case Key::home:
            return move_list_selection(*list, -count, found->cells);
        case Key::end:
            return move_list_selection(*list, count, found->cells);
        default:
            return false;
    }
}

void TtyPlatform::minimize(Window& window) {
    window.state = platform::WindowState::minimized;
    changed();
    deliver(Event::state_changed(window.id, platform::WindowState::minimized));
}

void TtyPlatform::restore_from_taskbar(Window& window) {
    window.state = platform::WindowState::normal;
    scene_.raise(window.id);
    changed();
    deliver(Event::state_changed(window.id, platform::WindowState::normal));
}

void TtyPlatform::on_mouse(int column, int row, unsigned long buttons) {
    pointer_column_ = column;
    pointer_row_ = row;
    if (too_small()) {
        return;  // nothing on screen to click
    }
    const bool left = (buttons & BUTTON1_PRESSED) != 0;
    const bool right = (buttons & BUTTON3_PRESSED) != 0;
    const bool wheel_up = (buttons & BUTTON4_PRESSED) != 0;
    const bool wheel_down = (buttons & BUTTON5_PRESSED) != 0;
    if (!overlays_.empty()) {
        if (left || right) {
            std::visit([&](auto* open) { click(*open, desktop(), column, row); }, overlays_.back());
            changed();
        }
        return;
    }
    const CellRect area = desktop();
    if (row == area.bottom()) {
        if (taskbar_.tray.contains(column, row) && (left || right)) {
            tray_callback(left ? platform::MouseCode::left_down : platform::MouseCode::right_down);
            return;
        }
        for (const auto& [id, cells] : taskbar_.entries) {
            Window* window = scene_.find_window(id);
            if (left && cells.contains(column, row) && window != nullptr && modal_stack_.empty()) {
                if (window->state == platform::WindowState::minimized) {
                    restore_from_taskbar(*window);
                } else {
                    scene_.raise(id);
                    changed();
                }
                return;
            }
        }
        return;
    }
    const WindowId target = scene_.window_at(area, column, row);
    Window* window = scene_.find_window(target);
    if (window == nullptr) {
        return;
    }
    // Behind a modal window the others take no clicks.
    if (!modal_stack_.empty() && window != input_window()) {
        return;
    }
    if (wheel_up || wheel_down) {
        Control* list = scene_.find_control(scene_.control_at(*window, area, column, row));
        if (list != nullptr && list->desc.kind == ControlKind::list_box) {
            const auto placed = scene_.placed_controls(*window, area);
            for (const PlacedControl& p : placed) {
                if (p.id == list->id &&
                    scroll_list_to(*list, list->list_top + (wheel_up ? -3 : 3), p.cells)) {
                    changed();
                }
            }
        }
        return;
    }
    if (!left && !right) {
        return;
    }
    if (modal_stack_.empty() && scene_.z_order().back() != target) {
        scene_.raise(target);
        changed();
    }
    on_window_click(target, column, row, left);
}

void TtyPlatform::on_window_click(WindowId id, int column, int row, bool left) {
    Window* window = scene_.find_window(id);
    if (window == nullptr || !left) {
        return;  // the right button has no use on the windows
    }
    const CellRect area = desktop();
    switch (scene_.part_at(*window, area, column, row)) {
        case WindowPart::minimize_box:
            minimize(*window);
            return;
        case WindowPart::close_box:
            deliver(Event::close_box(id));
            return;
        case WindowPart::client:
            break;
        default:
            return;
    }
    const ControlId hit = scene_.control_at(*window, area, column, row);
    Control* control = scene_.find_control(hit);
    if (control == nullptr) {
        return;
    }
    if (control->desc.kind == ControlKind::list_box) {
        for (const PlacedControl& placed : scene_.placed_controls(*window, area)) {
            if (placed.id != hit) {
                continue;
            }
            const CellRect lines = list_lines_area(placed.cells);
            bool moved = false;
            if (column == placed.cells.right() - 1 && lines != placed.cells) {
                // The scroll marks on the right border.
                const int step = row < lines.top + lines.height / 2 ? -1 : 1;
                moved = scroll_list_to(*control, control->list_top + step, placed.cells);
            } else if (const int line = list_line_at(*control, placed.cells, column, row);
                       line >= 0) {
                moved = control->list_selected != line;
                control->list_selected = line;
            }
            if (takes_focus(*control)) {
                moved = moved || window->focus != hit;
                window->focus = hit;
            }
            if (moved) {
                changed();
            }
        }
        return;
    }
    press_control(*window, hit);
}

Window* TtyPlatform::input_window() {
    if (!modal_stack_.empty()) {
        Window* modal = scene_.find_window(modal_stack_.back());
        return modal != nullptr && scene_.shown(*modal) ? modal : nullptr;
    }
    const auto& order = scene_.z_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Window* window = scene_.find_window(*it);
        if (window != nullptr && scene_.shown(*window) && window->bordered()) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace tarnlow::tty
