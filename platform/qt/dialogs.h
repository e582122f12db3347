// Message boxes and the pop-up menu on the Qt platform.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/platform.h"

class QWidget;

namespace tarnlow::qt {

// A message box with the icon and buttons of the shell's message-box `style` (the program
// uses exclamation with one OK, or with Retry and Cancel), modal to `owner` if given; timers
// go on while it is open. Returns the button pressed; closed without one, its Cancel (or OK).
platform::MessageBoxChoice show_message_box(QWidget* owner, const QString& text,
                                            const QString& title, int style);

// Pops up a menu of `items` at the mouse ("-" a separator, "&" marks a mnemonic) and returns
// the chosen item's index, or -1 if it closed without a choice.
int show_popup_menu(QWidget* owner, const QStringList& items);

}  // namespace tarnlow::qt
