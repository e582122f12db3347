/*
 * Lays out, draws and runs the message boxes and pop-up menus that lie over the windows.
 * layout_of() works out the cells afresh from the state and the desktop for both drawing and
 * clicks, so a click meets what is on the screen. press() and click() change nothing but the box
 * or menu itself: its selection, its choice and whether it is closed. message_box() and
 * popup_menu() register a local object in overlays_, pump until it is closed, then remove it and
 * return the choice.
 */
#include "platform/tty/dialogs.h"
#include "platform/tty/tty_platform.h"

#include <algorithm>
#include <utility>

namespace tarnlow::tty {

using platform::WindowId;

namespace {

// Characters in one line of a message. With the "(!) " mark, the margins and the borders, a full
// line makes a box 60 + 4 + 4 = 68 columns wide, unless the title needs more.
constexpr int wrap_width = 60;
constexpr std::string_view exclamation = "(!) ";
constexpr std::string_view close_text = "F4[X]";
constexpr int button_gap = 2;

using platform::MessageBoxChoice;

// The lengths of these texts also set the width of the clickable cells and the places of the
// buttons, through layout_of().
std::string_view button_text(MessageBoxChoice button) {
    switch (button) {
        case MessageBoxChoice::retry:
            return "[ Retry ]";
        case MessageBoxChoice::cancel:
            return "[ Cancel ]";
        case MessageBoxChoice::ok:
            break;
    }
    return "[ OK ]";
}

// The letter that presses a button: the first of its word.
char button_key(MessageBoxChoice button) {
    // Lower-case, because press() compares the typed character with it exactly. A change to a
    // button's word needs a change here too.
    return button == MessageBoxChoice::retry ? 'r' : button == MessageBoxChoice::cancel ? 'c' : 'o';
}

// Splits at line breaks and wraps long lines at blanks; runs of blanks inside a line are kept.
std::vector<std::string> wrap(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test is <= so that the part after the last break counts: an empty text gives one empty
    // line, and "a\n" gives "a" and an empty line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        while (static_cast<int>(line.size()) > wrap_width) {
            // The search includes index 60, so a line of exactly 60 characters before a blank is
            // kept whole. With no blank, or only a leading one, the line is cut at 60 so that the
            // loop gets on.
            std::size_t cut = line.rfind(' ', wrap_width);
            if (cut == std::string_view::npos || cut == 0) {
                cut = wrap_width;
            }
            lines.emplace_back(line.substr(0, cut));
            // The line is longer than wrap_width here, so line[cut] exists. One blank is dropped
            // at the break; further ones begin the next line.
            line.remove_prefix(std::min(line.size(), cut + (line[cut] == ' ' ? 1 : 0)));
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

int width_of(std::string_view text) {
    return static_cast<int>(text.size());
}

CellRect centred(int width, int height, const CellRect& desktop) {
    // A box larger than the desktop starts at its top left corner, so the overflow is on the right
    // and at the bottom.
    return {desktop.left + std::max(0, (desktop.width - width) / 2),
            desktop.top + std::max(0, (desktop.height - height) / 2), width, height};
}

void draw_box(const Canvas& canvas, const CellRect& box, std::string_view title,
              const CellRect& close) {
    canvas.fill(box);
    canvas.frame(box, attr_bold);
    if (!title.empty()) {
        // Ends one cell short of the close mark, so a long title is cut and a piece of border
        // stays between them.
        const CellRect caption{box.left + 2, box.top, close.left - 1 - (box.left + 2), 1};
        std::string padded;
        padded.reserve(title.size() + 2);
        padded.append(1, ' ').append(title).append(1, ' ');
        canvas.clipped(caption).text(caption.left, box.top, padded, attr_reverse);
    }
    if (!close.empty()) {
        canvas.text(close.left, close.top, close_text);
    }
}

}  // namespace

MessageBox::MessageBox(std::string_view text, std::string_view title_text, int style)
    : title(title_text), lines(wrap(text)) {
    // The low four bits of the style pick the buttons and the remaining bits are ignored here. A
    // style that does not match Retry and Cancel gets OK alone, so there is at least one button,
    // which back() and the modulo in press() need.
    if ((style & 0x0F) == (platform::message_box_exclamation_retry_cancel & 0x0F)) {
        buttons = {MessageBoxChoice::retry, MessageBoxChoice::cancel};
    } else {
        buttons = {MessageBoxChoice::ok};
    }
    choice = buttons.back();  // closed without a button: Cancel, or OK
}

MessageBoxLayout layout_of(const MessageBox& box, const CellRect& desktop) {
    int text_width = 0;
    for (const std::string& line : box.lines) {
        text_width = std::max(text_width, width_of(line));
    }
    int buttons_width = 0;
    for (const MessageBoxChoice button : box.buttons) {
        buttons_width += (buttons_width > 0 ? button_gap : 0) + width_of(button_text(button));
    }
    // The widest of three rows: the text with its mark, the title with its two blanks, a gap and
    // the close mark, and the buttons. A 9-character text under the title "Setup" with Retry and
    // Cancel gives 13, 13 and 21 + 4 = 25, so the box is 29 wide.
    const int inner = std::max({text_width + width_of(exclamation),
                                width_of(box.title) + 3 + width_of(close_text), buttons_width + 4});
    const int width = inner + 4;
    // Besides the text there are two borders, a blank row above it, one below it, the button row
    // and a blank row under that. This is why the text starts at top + 2 and the buttons stand at
    // bottom() - 3.
    const int height = static_cast<int>(box.lines.size()) + 6;
    MessageBoxLayout layout;
    layout.box = centred(width, height, desktop);
    // Ends just left of the top right corner, on the border itself.
    layout.close = {layout.box.right() - 1 - width_of(close_text), layout.box.top,
                    width_of(close_text), 1};
    // In that 29-column box the buttons take 21, so Retry starts 4 columns in and Cancel at 4 + 9
    // + 2 = 15.
    int left = layout.box.left + (width - buttons_width) / 2;
    for (const MessageBoxChoice button : box.buttons) {
        layout.buttons.push_back({left, layout.box.bottom() - 3, width_of(button_text(button)), 1});
        left += width_of(button_text(button)) + button_gap;
    }
    return layout;
}

void draw(const Canvas& canvas, const MessageBox& box, const CellRect& desktop) {
    const MessageBoxLayout layout = layout_of(box, desktop);
    const Canvas inside = canvas.clipped(layout.box);
    draw_box(inside, layout.box, box.title, layout.close);
    const int column = layout.box.left + 2;
    inside.text(column, layout.box.top + 2, exclamation, attr_bold);
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        // Later lines are indented past the "(!) " too, so the text stands in one column.
        inside.text(column + width_of(exclamation), layout.box.top + 2 + static_cast<int>(i),
                    box.lines[i]);
    }
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        // The selected button is drawn reversed, the others bold.
        inside.text(layout.buttons[i].left, layout.buttons[i].top, button_text(box.buttons[i]),
                    static_cast<int>(i) == box.selected ? attr_reverse : attr_bold);
    }
}

namespace {

void press_button(MessageBox& box, std::size_t index) {
    box.choice = box.buttons[index];
    box.closed = true;
}

// Closed without a button: its last button, Cancel or the only OK.
void dismiss(MessageBox& box) {
    press_button(box, box.buttons.size() - 1);
}

}  // namespace

void press(MessageBox& box, const KeyPress& key) {
    // Once the box is closed, further keys must not replace the choice already made.
    if (box.closed) {
        return;
    }
    const int count = static_cast<int>(box.buttons.size());
    switch (key.key) {
        case Key::enter:
        case Key::space:
            press_button(box, static_cast<std::size_t>(box.selected));
            break;
        case Key::escape:
        case Key::close:
            dismiss(box);
            break;
        case Key::tab:
        case Key::right:
            box.selected = (box.selected + 1) % count;
            break;
        case Key::back_tab:
        case Key::left:
            // Adding `count` first keeps the remainder from going negative: with two buttons, 0
            // goes to (0 + 2 - 1) % 2 = 1. A single button stays selected.
            box.selected = (box.selected + count - 1) % count;
            break;
        case Key::character:
            for (std::size_t i = 0; i < box.buttons.size(); ++i) {
                if (key.character == button_key(box.buttons[i])) {
                    press_button(box, i);
                    break;
                }
            }
            break;
        default:
            break;
    }
}

// A click on neither a button nor the close mark does nothing; unlike a menu, a message box stays
// open when clicked outside.
void click(MessageBox& box, const CellRect& desktop, int column, int row) {
    if (box.closed) {
        return;
    }
    const MessageBoxLayout layout = layout_of(box, desktop);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        if (layout.buttons[i].contains(column, row)) {
            press_button(box, i);
            return;
        }
    }
    if (layout.close.contains(column, row)) {
        dismiss(box);
    }
}

PopupMenu::PopupMenu(std::vector<std::string> items, int column, int row)
    : captions(std::move(items)), anchor_column(column), anchor_row(row) {
    // The caption "-" stands for a separator, which cannot be selected. With no other caption the
    // selection is -1.
    const auto first = std::find_if(captions.begin(), captions.end(),
                                    [](const std::string& caption) { return caption != "-"; });
    selected = first == captions.end() ? -1 : static_cast<int>(first - captions.begin());
}

MenuLayout layout_of(const PopupMenu& menu, const CellRect& desktop) {
    int text_width = 0;
    for (const std::string& caption : menu.captions) {
        text_width = std::max(text_width, width_of(plain_caption(caption)));
    }
    // Two borders and a blank on either side of the caption.
    const int width = text_width + 4;
    const int height = static_cast<int>(menu.captions.size()) + 2;
    // Opens below and to the right of the pointer, or above and to the left where the desktop
    // ends, like a desktop's pop-up menu.
    int left = menu.anchor_column;
    int top = menu.anchor_row + 1;
    if (left + width > desktop.right()) {
        // The right edge then stands on the pointer's column: pointer 75, width 20 and a desktop
        // ending at 80 give left 56, so the menu covers 56 to 75.
        left = menu.anchor_column - width + 1;
    }
    if (top + height > desktop.bottom()) {
        // The bottom border then lies on the row just above the pointer.
        top = menu.anchor_row - height;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A menu larger than the desktop therefore starts at its top left corner.
    left = std::clamp(left, desktop.left, std::max(desktop.left, desktop.right() - width));
    top = std::clamp(top, desktop.top, std::max(desktop.top, desktop.bottom() - height));
    MenuLayout layout;
    layout.box = {left, top, width, height};
    // Separators get a cell row too, so an index into `items` is the same as an index into
    // `captions`.
    for (std::size_t i = 0; i < menu.captions.size(); ++i) {
        layout.items.push_back({left + 1, top + 1 + static_cast<int>(i), width - 2, 1});
    }
    return layout;
}

void draw(const Canvas& canvas, const PopupMenu& menu, const CellRect& desktop) {
    const MenuLayout layout = layout_of(menu, desktop);
    const Canvas inside = canvas.clipped(layout.box);
    inside.fill(layout.box);
    inside.frame(layout.box, attr_bold);
    for (std::size_t i = 0; i < menu.captions.size(); ++i) {
        const CellRect& item = layout.items[i];
        if (menu.captions[i] == "-") {
            // Drawn across the whole box, not just the item's cells, so that it joins both side
            // borders.
            inside.separator(layout.box, item.top, attr_bold);
            continue;
        }
        const int attrs = static_cast<int>(i) == menu.selected ? attr_reverse : attr_normal;
        inside.fill(item, attrs);
        inside.caption(item.left + 1, item.top, menu.captions[i], attrs);
    }
}

namespace {

void move_bar(PopupMenu& menu, int step) {
    const int count = static_cast<int>(menu.captions.size());
    int index = menu.selected;
    // The count of tries ends the loop when all captions are separators; the selection then stays
    // as it was.
    for (int tries = 0; tries < count; ++tries) {
        // Wraps at both ends, and with nothing selected starts at the end the step comes from. For
        // Open, "-" and Exit, a step down from Open passes index 1 and stops at 2, and the next
        // one goes to (2 + 1 + 3) % 3 = 0.
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (menu.captions[static_cast<std::size_t>(index)] != "-") {
            menu.selected = index;
            return;
        }
    }
}

// `index` is the position in the captions, separators counted, or -1 when nothing was chosen.
void choose(PopupMenu& menu, int index) {
    menu.closed = true;
    menu.choice = index;
}

}  // namespace

void press(PopupMenu& menu, const KeyPress& key) {
    switch (key.key) {
        case Key::up:
            move_bar(menu, -1);
            break;
        case Key::down:
            move_bar(menu, 1);
            break;
        case Key::enter:
        case Key::space:
            // With nothing selected this passes -1, the same result as Escape.
            choose(menu, menu.selected);
            break;
        case Key::escape:
        case Key::tray_menu:
        case Key::close:
            choose(menu, -1);
            break;
        case Key::character:
            for (std::size_t i = 0; i < menu.captions.size(); ++i) {
                Mnemonic mnemonic;
                plain_caption(menu.captions[i], &mnemonic);
                // The first item with the letter wins and is chosen at once, without moving the
                // bar to it first. Captions without a marker have key 0 and are passed over.
                if (mnemonic.key != 0 && mnemonic.key == key.character) {
                    choose(menu, static_cast<int>(i));
                    break;
                }
            }
            break;
        default:
            break;
    }
}

void click(PopupMenu& menu, const CellRect& desktop, int column, int row) {
    const MenuLayout layout = layout_of(menu, desktop);
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        if (layout.items[i].contains(column, row)) {
            // A click on a separator leaves the menu open, as does one on the border.
            if (menu.captions[i] != "-") {
                choose(menu, static_cast<int>(i));
            }
            return;
        }
    }
    if (!layout.box.contains(column, row)) {
        choose(menu, -1);
    }
}

platform::MessageBoxChoice TtyPlatform::message_box(std::string_view text, std::string_view title,
                                                    int style) {
    // Every message box of the program has the exclamation icon, drawn as "(!)".
    MessageBox box(text, title, style);
    // The overlay holds the address of a local, so it must be taken out again before this function
    // returns.
    overlays_.emplace_back(&box);
    changed();
    while (!box.closed) {
        pump(true);
    }
    // Removes the entry for this very box and not simply the last one, so another overlay still in
    // the list is left alone.
    std::erase(overlays_, Overlay{&box});
    changed();
    return box.choice;
}

int TtyPlatform::popup_menu(WindowId, const std::vector<std::string>& captions) {
    // Opens at the stored pointer position; the window passed in plays no part.
    PopupMenu menu(captions, pointer_column_, pointer_row_);
    overlays_.emplace_back(&menu);
    changed();
    while (!menu.closed) {
        pump(true);
    }
    std::erase(overlays_, Overlay{&menu});
    changed();
    // The index among the captions as passed in, or -1 if the menu was closed without a choice.
    return menu.choice;
}

}  // namespace tarnlow::tty
