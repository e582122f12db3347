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

// A state of its own for a window that was to go into the tray but stays on the taskbar: the
// desktop had no notification area when it was minimized, or the area went away while the
// window was in it. It lasts until the window leaves the minimized state; meanwhile no icon is
// added behind the user's back, even by a notification area that appears again.
struct TrayFallback {
    bool on_taskbar = false;
};

// After any change of the window's state or size: a minimized window with the option on goes
// into the tray where there is one; any other leaves it, and is shown again if it was there.
inline void follow_window_state(platform::Platform& system, frmTrayIcon& host, Form& window,
                                const MbValue& IconMode, TrayFallback& fallback) {
    const bool to_tray =
        IconMode.number() == 1 && window.window_state() == platform::WindowState::minimized;
    // Without a notification area the window stays on the taskbar, so it is never lost.
    fallback.on_taskbar = to_tray && !system.has_notification_area();
    if (to_tray && !fallback.on_taskbar) {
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

// Every sampling tick while minimized: the tooltip follows the figures and, with the option
// on, the icon is added or refreshed (so a window minimized by its settings file has its icon
// even while the first-run dialogs hold it back), except where the window stays on the taskbar
// instead: a desktop without a notification area, or the fallback state. Whether there is an
// area is asked only before an icon is added (on Windows a look-up of the taskbar's window, a
// round trip under Wine): an icon that is on is refreshed in the area that shows it. An area
// that goes away takes the icon with it (notification_area_changed below); where nobody says
// so (Windows), the refresh of an icon whose shell is gone fails harmlessly, and the new
// shell's start adds the icon back.
inline void refresh_tray_icon(platform::Platform& system, frmTrayIcon& host,
                              const std::string& tooltip, const MbValue& IconMode,
                              const TrayFallback& fallback) {
    host.set_caption(tooltip);
    if (IconMode.number() == 1 && !fallback.on_taskbar &&
        (host.IconIsOn || system.has_notification_area())) {
        host.Update(true);
    }
}

// The desktop's notification area appeared or went away.
inline void notification_area_changed(frmTrayIcon& host, Form& window, bool present,
                                      TrayFallback& fallback) {
    // A notification area that appears takes the window only when the user minimizes again.
    if (present || !host.IconIsOn) {
        return;
    }
    // The icon went with the tray: the window comes back to the taskbar, still minimized, as
    // when there is no tray at the start.
    fallback.on_taskbar = window.window_state() == platform::WindowState::minimized;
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
