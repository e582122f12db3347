// The Linux desktop program: Tarnlow's logic on the Qt platform.
#pragma once

#include <string>

namespace tarnlow::qt {

// Whether one of Qt's window-system platforms can start here: an X display that opens with
// Qt's X11 plugin, or a Wayland compositor that answers with Qt's Wayland plugin. Qt ends the
// process when none can, so this is asked before any Qt object exists. X11 is chosen where
// both are there: minimizing and designed window positions reach the program only there. The
// choice goes to Qt through QT_QPA_PLATFORM, unless the user set that; when no platform can
// start, `problem` says why, in words for the user.
bool choose_platform(std::string& problem);

// Runs the program in Qt windows and returns its exit code.
int run_program(int argc, char** argv);

}  // namespace tarnlow::qt
