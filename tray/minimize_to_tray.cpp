#include "tray/minimize_to_tray.h"

namespace tarnlow {

void follow_window_state(platform::Platform& system, frmTrayIcon& host, Form& window,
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

void refresh_tray_icon(frmTrayIcon& host, const std::string& tooltip, const MbValue& IconMode) {
    host.set_caption(tooltip);
    // Only an icon in the tray is refreshed: without a notification area, or after it went
    // away, the window is on the taskbar and no icon is added behind the user's back.
    if (IconMode.number() == 1 && host.IconIsOn) {
        host.Update(true);
    }
}

void notification_area_changed(frmTrayIcon& host, Form& window, bool present) {
    // A notification area that appears takes the window only when the user minimizes again.
    if (present || !host.IconIsOn) {
        return;
    }
    // The icon went with the tray: the window comes back to the taskbar, still minimized, as
    // when there is no tray at the start.
    host.Update(false);
    window.show();
}

void restore_from_icon(frmTrayIcon& host, Form& window) {
    window.set_window_state(platform::WindowState::normal);
    window.show();
    host.Update(false);
}

void restore_from_menu(frmTrayIcon& host, Form& window) {
    host.Update(false);
    window.set_window_state(platform::WindowState::normal);
    window.show();
}

}  // namespace tarnlow
