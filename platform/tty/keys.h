// A key as the terminal platform acts on it, once curses' codes are translated.
#pragma once

namespace tarnlow::tty {

enum class Key {
    none,
    character,  // a printable character, in `character`
    tab,
    back_tab,
    enter,
    space,
    escape,
    up,
    down,
    left,
    right,
    page_up,
    page_down,
    home,
    end,
    minimize,    // F8: the active window's minimize box, or restore a minimized window
    close,       // F4: the active window's close box
    tray_click,  // F9: a click on the notification-area icon
    tray_menu,   // F10 or Shift-F10: the icon's menu button
    redraw,      // Ctrl-L
    function,    // another function key, F<number>: the program's
};

struct KeyPress {
    Key key = Key::none;
    char character = 0;  // lower case
    int number = 0;      // function keys
};

}  // namespace tarnlow::tty
