// The bottom line of the screen stands in for the desktop's taskbar: a button for each visible
// taskbar window (F8 restores a minimized one) and, at the right, the notification area, which
// shows icon 1's tooltip. The shell's notification-icon calls are kept here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/tty/canvas.h"

namespace tarnlow::tty {

struct TrayIcon {
    std::uint32_t window = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t callback_message = 0;
    std::uint32_t icon = 0;
    std::string tip;
};

class NotificationArea {
  public:
    // Applies a shell call as the shell would: add fails for an icon already there, modify and
    // remove for one that is not; modify takes only the fields its flags name. Returns whether
    // what the area shows changed.
    bool notify(platform::ShellMessage message, const platform::ShellRecord& record);
    // The icons of a window that is gone go with it.
    bool remove_window(std::uint32_t window);
    // The icon the line shows: icon 1 if there is one, else the first added.
    const TrayIcon* shown() const;

  private:
    std::vector<TrayIcon> icons_;
};

struct TaskbarEntry {
    platform::WindowId window = platform::WindowId::none;
    std::string caption;
    bool minimized = false;
};

struct TaskbarLayout {
    std::vector<std::pair<platform::WindowId, CellRect>> entries;
    CellRect tray;  // empty without an icon
};

// Draws the line at `row` across `width` columns.
TaskbarLayout draw_taskbar(const Canvas& canvas, int row, int width,
                           const std::vector<TaskbarEntry>& entries, const TrayIcon* icon);

}  // namespace tarnlow::tty
