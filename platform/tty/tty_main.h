// The terminal program's entry, for platform/linux/main.cpp when there is no display.
#pragma once

namespace tarnlow::tty {

// Runs the program on the controlling terminal; returns the process exit code. Says on the
// standard error, after the terminal is restored, why it could not run.
int run_program();

}  // namespace tarnlow::tty
