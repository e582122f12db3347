#include "platform/win32/tray.h"

#include <cstddef>
#include <cstring>

#include "platform/shell_record.h"
#include "platform/win32/win32_platform.h"

namespace tarnlow::win32 {

using platform::Event;

namespace shell_record = platform::shell_record;

// The program's record is the shell's first record form, exactly: on 32-bit Windows its
// fields lie where the native structure has them, so it is copied over as it stands.
static_assert(sizeof(HWND) == 4 && sizeof(HICON) == 4, "the record holds 32-bit handles");
static_assert(NOTIFYICONDATAA_V1_SIZE == shell_record::size);
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == shell_record::window_offset);
static_assert(offsetof(NOTIFYICONDATAA, uID) == shell_record::id_offset);
static_assert(offsetof(NOTIFYICONDATAA, uFlags) == shell_record::flags_offset);
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) == shell_record::callback_message_offset);
static_assert(offsetof(NOTIFYICONDATAA, hIcon) == shell_record::icon_offset);
static_assert(offsetof(NOTIFYICONDATAA, szTip) == shell_record::tip_offset);
static_assert(sizeof(NOTIFYICONDATAA::szTip) >= shell_record::tip_size);

UINT taskbar_created_message() {
    return RegisterWindowMessageA("TaskbarCreated");
}

Tray::~Tray() {
    remove();
}

void Tray::notify(platform::ShellMessage message, const platform::ShellRecord& record) {
    // The fields past the first form stay zero; cbSize (88) tells the shell which form it is.
    NOTIFYICONDATAA native{};
    std::memcpy(&native, record.data(), shell_record::size);
    DWORD shell_message = NIM_ADD;
    switch (message) {
        case platform::ShellMessage::add:
            shell_message = NIM_ADD;
            break;
        case platform::ShellMessage::modify:
            shell_message = NIM_MODIFY;
            break;
        case platform::ShellMessage::remove:
            shell_message = NIM_DELETE;
            break;
    }
    // The program refreshes its icon every sampling tick while it sits in the tray. A change
    // that changes nothing is not passed on: Wine hands each one to its shell, which redraws the
    // icon and wakes the X server, twice a second for nothing.
    if (message == platform::ShellMessage::modify && icon_on_ &&
        std::memcmp(&native, &record_, sizeof native) == 0) {
        return;
    }
    // A change of the tooltip alone goes without NIF_ICON: given the icon, Wine's shell draws
    // it again even when it is the same.
    NOTIFYICONDATAA sent = native;
    if (message == platform::ShellMessage::modify && icon_on_ && (record_.uFlags & NIF_ICON) != 0 &&
        record_.hIcon == native.hIcon) {
        sent.uFlags &= ~static_cast<UINT>(NIF_ICON);
    }
    Shell_NotifyIconA(shell_message, &sent);
    // Kept whole to put the icon back when a new shell starts.
    if (message == platform::ShellMessage::remove) {
        icon_on_ = false;
    } else {
        record_ = native;
        icon_on_ = true;
    }
}

void Tray::on_taskbar_created(HWND receiver) {
    // Every top-level window gets the broadcast; the icon's own window answers it.
    if (icon_on_ && record_.hWnd == receiver) {
        Shell_NotifyIconA(NIM_ADD, &record_);
    }
}

void Tray::remove() {
    if (icon_on_) {
        Shell_NotifyIconA(NIM_DELETE, &record_);
        icon_on_ = false;
    }
}

bool Tray::is_callback(HWND window, UINT message) const {
    return record_.hWnd == window && (record_.uFlags & NIF_MESSAGE) != 0 &&
           record_.uCallbackMessage == message;
}

bool Tray::has_notification_area() const {
    return FindWindowA("Shell_TrayWnd", nullptr) != nullptr;
}

void Win32Platform::shell_notify_icon(platform::ShellMessage message,
                                      const platform::ShellRecord& record) {
    tray_.notify(message, record);
}

bool Win32Platform::has_notification_area() {
    return tray_.has_notification_area();
}

bool Win32Platform::on_shell_callback(Window& window, UINT message, LPARAM lparam) {
    // The program's callback message is WM_MOUSEMOVE itself, so the record decides: what
    // reaches the record's window as its callback message is the shell's, with the mouse code
    // in lParam's low word (the first record form).
    if (!tray_.is_callback(window.hwnd(), message)) {
        return false;
    }
    deliver(Event::shell_callback(window.id(), static_cast<platform::MouseCode>(LOWORD(lparam))));
    return true;
}

void Win32Platform::on_taskbar_created(HWND receiver) {
    tray_.on_taskbar_created(receiver);
}

}  // namespace tarnlow::win32
