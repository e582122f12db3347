// The shell's notification-area icon.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "platform/platform.h"

namespace tarnlow::win32 {

// The message the shell broadcasts to top-level windows when its taskbar is (re)created.
UINT taskbar_created_message();

class Tray {
  public:
    Tray() = default;
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    void notify(platform::ShellMessage message, const platform::ShellRecord& record);
    // A new shell has no icons: while ours is on, add it again.
    void on_taskbar_created(HWND receiver);
    // Takes an icon that is still on out of the tray.
    void remove();
    bool has_notification_area() const;
    // Whether `message` reaching `window` is the callback message of the program's record
    // (kept after the icon is removed, for the callbacks the shell had already posted).
    bool is_callback(HWND window, UINT message) const;

  private:
    NOTIFYICONDATAA record_{};
    bool icon_on_ = false;
};

}  // namespace tarnlow::win32
