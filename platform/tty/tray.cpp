#include "platform/tty/tray.h"

#include <algorithm>

#include "platform/shell_record.h"
#include "platform/tty/tty_platform.h"

namespace tarnlow::tty {

using platform::Event;
using platform::WindowId;

bool NotificationArea::notify(platform::ShellMessage message, const platform::ShellRecord& data) {
    return icons_.apply(message, data);
}

bool NotificationArea::remove_window(std::uint32_t window) {
    return icons_.remove_window(window);
}

const TrayIcon* NotificationArea::shown() const {
    if (const TrayIcon* first = icons_.find_id(1)) {
        return first;
    }
    return icons_.icons().empty() ? nullptr : &icons_.icons().front();
}

TaskbarLayout draw_taskbar(const Canvas& canvas, int row, int width,
                           const std::vector<TaskbarEntry>& entries, const TrayIcon* icon) {
    TaskbarLayout layout;
    canvas.fill(CellRect{0, row, width, 1}, attr_reverse);
    int tray_left = width;
    if (icon != nullptr) {
        const std::string text = " [T]" + icon->tip + "  F9:click F10:menu ";
        tray_left = std::max(0, width - static_cast<int>(text.size()));
        layout.tray = CellRect{tray_left, row, width - tray_left, 1};
        canvas.text(tray_left, row, text, attr_normal);
    }
    // Taskbar buttons from the left, each cut to a fixed width, never over the tray.
    constexpr std::size_t caption_limit = 24;
    int column = 0;
    for (const TaskbarEntry& entry : entries) {
        std::string text = entry.caption.substr(0, caption_limit);
        text = (entry.minimized ? "[F8:" : "[") + text + "]";
        const int end = std::min(column + static_cast<int>(text.size()), tray_left - 1);
        if (end <= column) {
            break;
        }
        const CellRect cells{column, row, end - column, 1};
        canvas.clipped(cells).text(column, row, text, attr_reverse | attr_bold);
        layout.entries.emplace_back(entry.window, cells);
        column = end + 1;
    }
    return layout;
}

void TtyPlatform::shell_notify_icon(platform::ShellMessage message,
                                    const platform::ShellRecord& record) {
    if (tray_.notify(message, record)) {
        changed();
    }
}

void TtyPlatform::tray_callback(platform::MouseCode code) {
    const TrayIcon* icon = tray_.shown();
    if (icon == nullptr || (icon->flags & platform::shell_record::flag_message) == 0) {
        return;
    }
    const WindowId target{icon->window};
    if (scene_.find_window(target) == nullptr) {
        return;
    }
    // A menu the callback opens appears by the icon, where the pointer would be.
    if (!taskbar_.tray.empty()) {
        pointer_column_ = taskbar_.tray.left;
        pointer_row_ = taskbar_.tray.top;
    }
    deliver(Event::shell_callback(target, code));
}

}  // namespace tarnlow::tty
