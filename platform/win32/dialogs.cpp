#include "platform/win32/dialogs.h"

namespace tarnlow::win32 {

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

}  // namespace

void show_message_box(HWND owner, std::string_view text, std::string_view title, int style) {
    auto flags = static_cast<UINT>(style);
    // Without an owner, MB_TASKMODAL still keeps the program's other windows from input.
    if (owner == nullptr) {
        flags |= MB_TASKMODAL;
    }
    MessageBoxA(owner, std::string(text).c_str(), std::string(title).c_str(), flags);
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
    // A menu for a window that is not in the foreground (a hidden one, as the tray's is) does
    // not close when the user clicks elsewhere: bring the owner forward first, and post it a
    // message afterwards so that the menu's end is seen at once.
    SetForegroundWindow(owner);
    const int chosen =
        static_cast<int>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                        cursor.x, cursor.y, 0, owner, nullptr));
    PostMessageA(owner, WM_NULL, 0, 0);
    return chosen > 0 ? chosen - 1 : -1;
}

}  // namespace tarnlow::win32
