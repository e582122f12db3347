// The platform's own dialogs: the message box and the pop-up menu, drawn as boxes above every
// window. They take all keys and clicks while open; the platform runs a nested wait around each
// (timers and the tray go on) until it closes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/tty/canvas.h"
#include "platform/tty/keys.h"
#include "platform/tty/layout.h"

namespace tarnlow::tty {

struct MessageBox {
    // `style`: the shell's message-box style; its buttons are OK, or Retry and Cancel.
    MessageBox(std::string_view text, std::string_view title,
               int style = platform::message_box_exclamation_ok);

    std::string title;
    std::vector<std::string> lines;                   // the text wrapped to the box
    std::vector<platform::MessageBoxChoice> buttons;  // left to right, the first the default
    int selected = 0;                                 // the button Enter presses
    platform::MessageBoxChoice choice = platform::MessageBoxChoice::ok;
    bool closed = false;
};

struct MessageBoxLayout {
    CellRect box;
    std::vector<CellRect> buttons;  // as MessageBox::buttons
    CellRect close;
};

MessageBoxLayout layout_of(const MessageBox& box, const CellRect& desktop);
void draw(const Canvas& canvas, const MessageBox& box, const CellRect& desktop);
// Enter and Space press the selected button; Left, Right, Tab and Shift-Tab move between the
// buttons; a button's letter ('o', 'r', 'c') presses it; Escape and F4 close the box as its
// Cancel (or OK where it has only that).
void press(MessageBox& box, const KeyPress& key);
void click(MessageBox& box, const CellRect& desktop, int column, int row);

struct PopupMenu {
    PopupMenu(std::vector<std::string> captions, int anchor_column, int anchor_row);

    std::vector<std::string> captions;  // "-" is a separator, '&' marks the mnemonic
    int anchor_column = 0;              // the pointer: the menu opens beside it
    int anchor_row = 0;
    int selected = -1;
    int choice = -1;
    bool closed = false;
};

struct MenuLayout {
    CellRect box;
    std::vector<CellRect> items;
};

MenuLayout layout_of(const PopupMenu& menu, const CellRect& desktop);
void draw(const Canvas& canvas, const PopupMenu& menu, const CellRect& desktop);
// Up and Down move the bar, Enter or Space choose, a mnemonic letter chooses its item, Escape
// and the menu key close it without a choice.
void press(PopupMenu& menu, const KeyPress& key);
// A click on an item chooses it; anywhere else closes the menu without a choice.
void click(PopupMenu& menu, const CellRect& desktop, int column, int row);

}  // namespace tarnlow::tty
