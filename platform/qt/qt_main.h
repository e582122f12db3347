// The Linux desktop program: Tarnlow's logic on the Qt platform.
#pragma once

namespace tarnlow::qt {

// Runs the program in Qt windows and returns its exit code.
int run_program(int argc, char** argv);

}  // namespace tarnlow::qt
