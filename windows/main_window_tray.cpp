// The main window's side of the tray: registration with the host, the refresh in every
// sampling tick while minimized, minimizing into the tray, the icon's mouse codes, the tray
// menu, and the icon's removal at exit.
#include <string>
#include <vector>

#include "tray/minimize_to_tray.h"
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
    app_.tray_icon_host().SetCallback(*this);
    // Hosts that draw the icon's menu themselves are given the same items as the pop-up.
    platform().set_tray_menu(window(), tray_menu_captions());
}

void Form1::refresh_tray(const std::string& tooltip) {
    refresh_tray_icon(platform(), app_.tray_icon_host(), tooltip, IconMode, tray_fallback_);
}

void Form1::remove_tray_icon() {
    app_.tray_icon_host().Update(false);
}

void Form1::Form_Resize() {
    follow_window_state(platform(), app_.tray_icon_host(), *this, IconMode, tray_fallback_);
}

void Form1::notification_area_changed(bool present) {
    tarnlow::notification_area_changed(app_.tray_icon_host(), *this, present, tray_fallback_);
}

void Form1::TrayIconCallback(platform::MouseCode msg) {
    if (msg == platform::MouseCode::left_down) {
        restore_from_icon(app_.tray_icon_host(), *this);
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
        app_.form3().show_modal();
    } else if (item == "Restore") {
        restore_from_menu(app_.tray_icon_host(), *this);
    } else if (item == "Close") {
        unload();
    }
}

}  // namespace tarnlow
