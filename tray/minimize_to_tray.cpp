// The main window's side of the tray: registration with the host, the refresh in every
// sampling tick while minimized, minimizing into the tray, the icon's mouse codes, the tray
// menu, and the icon's removal at exit.
#include <string>
#include <vector>

#include "tray/tray_icon_host.h"
#include "windows/about_window.h"
#include "windows/application.h"
#include "windows/main_window.h"

namespace tarnlow {

std::vector<std::string> Form1::tray_menu_captions() const {
    std::vector<std::string> captions;
    for (const MenuItem& item : TrayMenu) {
        captions.emplace_back(item.caption);
    }
    return captions;
}

void Form1::register_tray() {
    app().tray_icon_host().SetCallback(*this);
    // Hosts that draw the icon's menu themselves are given the same items as the pop-up.
    platform().set_tray_menu(window(), tray_menu_captions());
}

void Form1::refresh_tray(const std::string& tooltip) {
    frmTrayIcon& host = app().tray_icon_host();
    host.set_caption(tooltip);
    // Only an icon in the tray is refreshed: without a notification area, or after it went
    // away, the window is on the taskbar and no icon is added behind the user's back.
    if (IconMode.number() == 1 && host.IconIsOn) {
        host.Update(true);
    }
}

void Form1::remove_tray_icon() {
    app().tray_icon_host().Update(false);
}

void Form1::Form_Resize() {
    frmTrayIcon& host = app().tray_icon_host();
    // Without a notification area the window stays on the taskbar, so it is never lost.
    if (IconMode.number() == 1 && window_state() == platform::WindowState::minimized &&
        platform().has_notification_area()) {
        host.set_icon(icon());
        host.Update(true);
        set_visible(false);
    } else {
        const bool was_in_tray = host.IconIsOn;
        host.Update(false);
        // Leaving the tray in any way (a restore the desktop reports too) shows the window:
        // nothing else would.
        if (was_in_tray && window_state() != platform::WindowState::minimized) {
            show();
        }
    }
}

void Form1::notification_area_changed(bool present) {
    frmTrayIcon& host = app().tray_icon_host();
    // A notification area that appears takes the window only when the user minimizes again.
    if (present || !host.IconIsOn) {
        return;
    }
    // The icon went with the tray: the window comes back to the taskbar, still minimized, as
    // when there is no tray at the start.
    host.Update(false);
    show();
}

void Form1::TrayIconCallback(platform::MouseCode msg) {
    if (msg == platform::MouseCode::left_down) {
        set_window_state(platform::WindowState::normal);
        show();
        app().tray_icon_host().Update(false);
    } else if (msg == platform::MouseCode::right_down) {
        tray_menu_chosen(platform().popup_menu(window(), tray_menu_captions()));
    }
}

void Form1::tray_menu_chosen(int chosen) {
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < std::size(TrayMenu)) {
        TrayMenu_Click(TrayMenu[chosen].name);
    }
}

void Form1::TrayMenu_Click(std::string_view item) {
    if (item == "About") {
        app().form3().show_modal();
    } else if (item == "Restore") {
        restore_from_menu();
    } else if (item == "Close") {
        unload();
    }
}

void Form1::restore_from_menu() {
    app().tray_icon_host().Update(false);
    set_window_state(platform::WindowState::normal);
    show();
}

}  // namespace tarnlow
