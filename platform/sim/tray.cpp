// The simulated shell: it keeps the notification-area icons and logs every call made to it.
#include <algorithm>

#include "platform/shell_record.h"
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

namespace record = platform::shell_record;

void SimPlatform::shell_notify_icon(platform::ShellMessage message,
                                    const platform::ShellRecord& data) {
    const record::Fields fields = record::decode(data);
    shell_log_.push_back({message, fields.tip});
    const auto icon = std::find_if(tray_icons_.begin(), tray_icons_.end(), [&](const TrayIcon& i) {
        return i.window == fields.window && i.id == fields.id;
    });
    // As the real shell: adding an icon that is there, or changing or deleting one that is not,
    // fails and changes nothing.
    switch (message) {
        case platform::ShellMessage::add:
            if (icon == tray_icons_.end()) {
                tray_icons_.push_back(
                    {fields.window, fields.id, fields.callback_message, fields.icon, fields.tip});
            }
            return;
        case platform::ShellMessage::modify:
            if (icon != tray_icons_.end()) {
                if (fields.flags & record::flag_tip)
                    icon->tip = fields.tip;
                if (fields.flags & record::flag_icon)
                    icon->icon = fields.icon;
                if (fields.flags & record::flag_message) {
                    icon->callback_message = fields.callback_message;
                }
            }
            return;
        case platform::ShellMessage::remove:
            if (icon != tray_icons_.end()) {
                tray_icons_.erase(icon);
            }
            return;
    }
}

bool SimPlatform::tray_notify(int code) {
    const auto icon = std::find_if(tray_icons_.begin(), tray_icons_.end(),
                                   [](const TrayIcon& i) { return i.id == 1; });
    if (icon == tray_icons_.end()) {
        return false;
    }
    const TrayIcon target = *icon;
    for (const auto& [id, window] : windows_) {
        if (native_window_handle(platform::WindowId{id}) == target.window) {
            // The callback message is the mouse-move message: it arrives as a mouse move whose
            // x is the mouse code in pixels.
            if (target.callback_message == 512) {
                platform::Event event;
                event.kind = platform::Event::Kind::mouse_move;
                event.window = platform::WindowId{id};
                event.x = code * twips_per_pixel;
                send(event);
            }
            return true;
        }
    }
    return true;  // the shell posts to a window that is gone: nothing happens
}

}  // namespace tarnlow::sim
