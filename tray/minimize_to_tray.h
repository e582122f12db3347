// The rules of a window that minimizes into the tray, kept by the window's own handlers: the
// window, its tray option and the tray host are all they need. (Inline: each has one caller,
// and in the static Windows program a function of its own costs its unwind entry too.)
#pragma once

#include <string>

#include "monitor/mb_value.h"
#include "platform/platform.h"
#include "runtime/form.h"
#include "tray/tray_icon_host.h"

namespace tarnlow {

// After any change of the window's state or size: a minimized window with the option on goes
// into the tray where there is one; any other leaves it, and is shown again if it was there.
inline void follow_window_state(platform::Platform& system, frmTrayIcon& host, Form& window,
                                const MbValue& IconMode) {
    // Without a notification area the window stays on the taskbar, so it is never lost.
    if (IconMode.number() == 1 && window.window_state() == platform::WindowState::minimized &&
        system.has_notification_area()) {
        host.set_icon(window.icon());
        host.Update(true);
        window.set_visible(false);
    } else {
        const bool was_in_tray = host.IconIsOn;
        host.Update(false);
        // Leaving the tray in any way (a restore the desktop reports too) shows the window:
        // nothing else would.
        if (was_in_tray && window.window_state() != platform::WindowState::minimized) {
            window.show();
        }
    }
}

// Every sampling tick while minimized: the tooltip follows the figures, and the icon is
// refreshed if it is in the tray.
inline void refresh_tray_icon(frmTrayIcon& host, const std::string& tooltip,
                              const MbValue& IconMode) {
    host.set_caption(tooltip);
    // Only an icon in the tray is refreshed: without a notification area, or after it went
    // away, the window is on the taskbar and no icon is added behind the user's back.
    if (IconMode.number() == 1 && host.IconIsOn) {
        host.Update(true);
    }
}

// The desktop's notification area appeared or went away.
inline void notification_area_changed(frmTrayIcon& host, Form& window, bool present) {
    // A notification area that appears takes the window only when the user minimizes again.
    if (present || !host.IconIsOn) {
        return;
    }
    // The icon went with the tray: the window comes back to the taskbar, still minimized, as
    // when there is no tray at the start.
    host.Update(false);
    window.show();
}

// A click on the icon: the window back to its normal state, the icon gone.
inline void restore_from_icon(frmTrayIcon& host, Form& window) {
    window.set_window_state(platform::WindowState::normal);
    window.show();
    host.Update(false);
}

// The tray menu's Restore: the icon gone, the window back to its normal state.
inline void restore_from_menu(frmTrayIcon& host, Form& window) {
    host.Update(false);
    window.set_window_state(platform::WindowState::normal);
    window.show();
}

}  // namespace tarnlow
