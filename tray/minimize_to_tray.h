// The rules of a window that minimizes into the tray, kept by the window's own handlers: the
// window, its tray option and the tray host are all they need.
#pragma once

#include <string>

#include "monitor/mb_value.h"
#include "platform/platform.h"
#include "runtime/form.h"
#include "tray/tray_icon_host.h"

namespace tarnlow {

// After any change of the window's state or size: a minimized window with the option on goes
// into the tray where there is one; any other leaves it, and is shown again if it was there.
void follow_window_state(platform::Platform& system, frmTrayIcon& host, Form& window,
                         const MbValue& IconMode);

// Every sampling tick while minimized: the tooltip follows the figures, and the icon is
// refreshed if it is in the tray.
void refresh_tray_icon(frmTrayIcon& host, const std::string& tooltip, const MbValue& IconMode);

// The desktop's notification area appeared or went away.
void notification_area_changed(frmTrayIcon& host, Form& window, bool present);

// A click on the icon: the window back to its normal state, the icon gone.
void restore_from_icon(frmTrayIcon& host, Form& window);

// The tray menu's Restore: the icon gone, the window back to its normal state.
void restore_from_menu(frmTrayIcon& host, Form& window);

}  // namespace tarnlow
