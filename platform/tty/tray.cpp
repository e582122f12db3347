#include "platform/tty/tray.h"

#include <algorithm>

#include "platform/shell_record.h"

namespace tarnlow::tty {

namespace record = platform::shell_record;

namespace {

TrayIcon new_icon(const record::Fields& fields) {
    TrayIcon icon;
    icon.window = fields.window;
    icon.id = fields.id;
    return icon;
}

}  // namespace

bool NotificationArea::notify(platform::ShellMessage message, const platform::ShellRecord& data) {
    const record::Fields fields = record::decode(data);
    const auto found = std::find_if(icons_.begin(), icons_.end(), [&](const TrayIcon& icon) {
        return icon.window == fields.window && icon.id == fields.id;
    });
    if (message == platform::ShellMessage::remove) {
        if (found == icons_.end()) {
            return false;
        }
        icons_.erase(found);
        return true;
    }
    const bool adding = message == platform::ShellMessage::add;
    if (adding == (found != icons_.end())) {
        return false;  // adding one that is there, or changing one that is not
    }
    TrayIcon& icon = adding ? icons_.emplace_back(new_icon(fields)) : *found;
    const TrayIcon before = icon;
    icon.flags |= fields.flags;
    if ((fields.flags & record::flag_message) != 0) {
        icon.callback_message = fields.callback_message;
    }
    if ((fields.flags & record::flag_icon) != 0) {
        icon.icon = fields.icon;
    }
    if ((fields.flags & record::flag_tip) != 0) {
        icon.tip = fields.tip;
    }
    return adding || icon.tip != before.tip || icon.icon != before.icon;
}

bool NotificationArea::remove_window(std::uint32_t window) {
    return std::erase_if(icons_, [window](const TrayIcon& icon) { return icon.window == window; }) >
           0;
}

const TrayIcon* NotificationArea::shown() const {
    const auto first = std::find_if(icons_.begin(), icons_.end(),
                                    [](const TrayIcon& icon) { return icon.id == 1; });
    if (first != icons_.end()) {
        return &*first;
    }
    return icons_.empty() ? nullptr : &icons_.front();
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

}  // namespace tarnlow::tty
