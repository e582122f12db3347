// The simulated shell: it keeps the notification-area icons and logs every call made to it.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/shell_record.h"
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

namespace record = platform::shell_record;

void SimPlatform::shell_notify_icon(platform::ShellMessage message,
                                    const platform::ShellRecord& data) {
    // Logged before the icon table sees it, so the log has the call whatever the table makes of
    // it.
    shell_log_.push_back({message, record::tip(data)});
    tray_icons_.apply(message, data);
}

void SimPlatform::set_notification_area(bool present) {
    if (notification_area_ == present) {
        return;
    }
    // The flag and the icons change before the event goes out, so a handler that asks
    // has_notification_area() already gets the new answer.
    notification_area_ = present;
    if (!present) {
        tray_icons_.clear();
    }
    deliver(platform::Event::notification_area(present));
}

void SimPlatform::set_tray_menu(platform::WindowId owner,
                                const std::vector<std::string>& captions) {
    tray_menu_owner_ = owner;
    tray_menu_ = captions;
}

bool SimPlatform::choose_host_menu_item(const std::string& name) {
    if (tray_icons_.find_id(1) == nullptr) {
        return false;
    }
    // The event carries the position in the full list, separators counted: with "&Open", "-",
    // "E&xit", the name "Exit" delivers 2. Of equal names the first wins.
    for (std::size_t i = 0; i < tray_menu_.size(); ++i) {
        std::string plain = tray_menu_[i];
        std::erase(plain, '&');
        if (plain != "-" && plain == name) {
            deliver(platform::Event::tray_menu_chosen(tray_menu_owner_, static_cast<int>(i)));
            return true;
        }
    }
    return false;
}

bool SimPlatform::tray_notify(int code) {
    const TrayIcon* icon = tray_icons_.find_id(1);
    if (icon == nullptr) {
        return false;
    }
    const TrayIcon target = *icon;
    for (const auto& [id, window] : windows_) {
        // The icon holds a native handle, which is 0x00010000 plus the window's id: 0x00010003
        // finds window 3.
        if (native_window_handle(platform::WindowId{id}) == target.window) {
            // Only a record that asked for a callback message gets one.
            if ((target.flags & record::flag_message) != 0) {
                // The handler may destroy windows, this one included, so the loop must return
                // after delivering and not step on through windows_.
                deliver(platform::Event::shell_callback(platform::WindowId{id},
                                                        static_cast<platform::MouseCode>(code)));
            }
            return true;
        }
    }
    return true;  // the shell posts to a window that is gone: nothing happens
}

}  // namespace tarnlow::sim
