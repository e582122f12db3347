// What screen readers (AT-SPI on Linux) learn of the program's windows: each top-level window's
// role (a frame for the main window, a dialog for the others) and, through Qt, its title as
// its name.
#pragma once

#include <QAccessible>

class QWidget;

namespace tarnlow::qt {

// Gives `window` (a top-level widget) the role screen readers announce for it.
void set_window_role(QWidget& window, QAccessible::Role role);

// Installs the interface factory that carries those roles; once per process, before the first
// window is shown.
void install_window_roles();

}  // namespace tarnlow::qt
