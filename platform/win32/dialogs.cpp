#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/win32_platform.h"

namespace tarnlow::win32 {

using platform::WindowId;

namespace {

class PopupMenu {
  public:
    PopupMenu() : menu_(CreatePopupMenu()) {}
    ~PopupMenu() {
        if (menu_ != nullptr) {
            DestroyMenu(menu_);
        }
    }
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    HMENU get() const { return menu_; }

  private:
    HMENU menu_;
};

// The window that holds the keyboard while a menu is open for a hidden window (the tray's): a
// pop-up of no size at the mouse, shown without activation, then brought to the foreground.
// (Under Wine a hidden window brought to the foreground moves no X focus, so the menu took no
// keys; the X focus follows the foreground only to a mapped window that the window manager
// does not manage, as such a pop-up is.)
class MenuAnchor {
  public:
    MenuAnchor(HWND owner, POINT place)
        : hwnd_(CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, place.x, place.y, 0, 0,
                                owner, nullptr, GetModuleHandleA(nullptr), nullptr)) {
        if (hwnd_ != nullptr) {
            ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        }
    }
    ~MenuAnchor() {
        if (hwnd_ != nullptr) {
            DestroyWindow(hwnd_);
        }
    }
    MenuAnchor(const MenuAnchor&) = delete;
    MenuAnchor& operator=(const MenuAnchor&) = delete;
    HWND get() const { return hwnd_; }

  private:
    HWND hwnd_;
};

}  // namespace

platform::MessageBoxChoice show_message_box(HWND owner, std::string_view text,
                                            std::string_view title, int style) {
    // The program's styles are the shell's own: MB_ICONEXCLAMATION with MB_OK, or with
    // MB_RETRYCANCEL.
    static_assert(platform::message_box_exclamation_ok == (MB_ICONEXCLAMATION | MB_OK));
    static_assert(platform::message_box_exclamation_retry_cancel ==
                  (MB_ICONEXCLAMATION | MB_RETRYCANCEL));
    auto flags = static_cast<UINT>(style);
    // Without an owner, MB_TASKMODAL still keeps the program's other windows from input.
    if (owner == nullptr) {
        flags |= MB_TASKMODAL;
    }
    // The texts may name paths in any language: shown in UTF-16, as the system spells them.
    switch (MessageBoxW(owner, to_wide(text).c_str(), to_wide(title).c_str(), flags)) {
        case IDRETRY:
            return platform::MessageBoxChoice::retry;
        case IDCANCEL:
            return platform::MessageBoxChoice::cancel;
        case IDOK:
            return platform::MessageBoxChoice::ok;
        default:
            // No box could be shown (0): nothing was chosen, as a Cancel, or OK on an OK box.
            return (style & 0x0F) == MB_RETRYCANCEL ? platform::MessageBoxChoice::cancel
                                                    : platform::MessageBoxChoice::ok;
    }
}

int show_popup_menu(HWND owner, const std::vector<std::string>& captions) {
    PopupMenu menu;
    if (menu.get() == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // Item ids start at 1: TrackPopupMenu returns 0 when nothing was chosen.
        if (captions[i] == "-") {
            AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuA(menu.get(), MF_STRING, i + 1, captions[i].c_str());
        }
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // A menu for a window that is not in the foreground (a hidden one, as the tray's is) takes
    // no keys and does not close when the user clicks elsewhere: its own window is brought to
    // the foreground first, and the owner is posted a message afterwards so that the menu's
    // end is seen at once.
    const MenuAnchor anchor(owner, cursor);
    HWND keyboard = anchor.get() != nullptr ? anchor.get() : owner;
    SetForegroundWindow(keyboard);
    const int chosen =
        static_cast<int>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                        cursor.x, cursor.y, 0, keyboard, nullptr));
    PostMessageA(owner, WM_NULL, 0, 0);
    return chosen > 0 ? chosen - 1 : -1;
}

platform::MessageBoxChoice Win32Platform::message_box(std::string_view text, std::string_view title,
                                                      int style) {
    // Owned by the program's active window, if it has one in front.
    return show_message_box(GetActiveWindow(), text, title, style);
}

int Win32Platform::popup_menu(WindowId owner, const std::vector<std::string>& captions) {
    Window* target = find_window(owner);
    return target != nullptr ? show_popup_menu(target->hwnd(), captions) : -1;
}

}  // namespace tarnlow::win32
