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

namespace {

constexpr std::int32_t left_button_down = 513;
constexpr std::int32_t right_button_down = 516;

}  // namespace

void Form1::register_tray() {
    app().tray_icon_host().SetCallback(*this);
}

void Form1::refresh_tray(const std::string& tooltip) {
    frmTrayIcon& host = app().tray_icon_host();
    host.set_caption(tooltip);
    // Without a notification area the window stayed on the taskbar: no icon to refresh.
    if (IconMode.number() == 1 && platform().has_notification_area()) {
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
        host.Update(false);
    }
}

void Form1::TrayIconCallback(std::int32_t msg) {
    if (msg == left_button_down) {
        set_window_state(platform::WindowState::normal);
        show();
        app().tray_icon_host().Update(false);
    } else if (msg == right_button_down) {
        std::vector<std::string> captions;
        for (const MenuItem& item : TrayMenu) {
            captions.emplace_back(item.caption);
        }
        const int chosen = platform().popup_menu(window(), captions);
        if (chosen >= 0 && static_cast<std::size_t>(chosen) < std::size(TrayMenu)) {
            TrayMenu_Click(TrayMenu[chosen].name);
        }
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
