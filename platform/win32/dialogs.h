// The blocking dialog services: message boxes and the pop-up menu.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tarnlow::win32 {

// Shows a message box owned by `owner` (or by nobody) and waits for it; returns the button.
platform::MessageBoxChoice show_message_box(HWND owner, std::string_view text,
                                            std::string_view title, int style);

// Pops up a menu at the mouse position for `owner`; returns the chosen index or -1.
int show_popup_menu(HWND owner, const std::vector<std::string>& captions);

}  // namespace tarnlow::win32
