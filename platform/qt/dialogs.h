// Message boxes and the pop-up menu on the Qt platform.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tarnlow::qt {

// A message box with the icon and buttons of the shell's message-box `style` (the program
// uses exclamation and one OK), modal to `owner` if given; timers go on while it is open.
void show_message_box(QWidget* owner, const QString& text, const QString& title, int style);

// Pops up a menu of `items` at the mouse ("-" a separator, "&" marks a mnemonic) and returns
// the chosen item's index, or -1 if it closed without a choice.
int show_popup_menu(QWidget* owner, const QStringList& items);

}  // namespace tarnlow::qt
