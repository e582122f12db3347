#include "platform/qt/dialogs.h"
#include "platform/qt/qt_platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace tarnlow::qt {

using platform::WindowId;

namespace {

// The icon part of a message-box style.
QMessageBox::Icon icon_of(int style) {
    switch (style & 0xF0) {
        case 16:
            return QMessageBox::Critical;
        case 32:
            return QMessageBox::Question;
        case 48:
            return QMessageBox::Warning;
        case 64:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

platform::MessageBoxChoice show_message_box(QWidget* owner, const QString& text,
                                            const QString& title, int style) {
    using platform::MessageBoxChoice;
    // On the heap and watched: the owner may go while the box is open, taking its children.
    QPointer<QMessageBox> box =
        new QMessageBox(icon_of(style), title, text, QMessageBox::NoButton, owner);
    QAbstractButton* retry = nullptr;
    QAbstractButton* cancel = nullptr;
    if ((style & 0x0F) == (platform::message_box_exclamation_retry_cancel & 0x0F)) {
        // Both in one role, so every desktop's button order keeps Retry first (a reject role
        // would put Cancel first where the desktop orders it so); Retry is the default,
        // Escape and the close box are Cancel.
        retry = box->addButton(QObject::tr("&Retry"), QMessageBox::ActionRole);
        cancel = box->addButton(QObject::tr("Cancel"), QMessageBox::ActionRole);
        box->setDefaultButton(static_cast<QPushButton*>(retry));
        box->setEscapeButton(cancel);
    } else {
        box->addButton(QMessageBox::Ok);
    }
    // The text is shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    // Window-modal, as the modal windows are: the tray icon stays live while the box is open.
    box->setWindowModality(Qt::WindowModal);
    box->exec();
    const bool retried = !box.isNull() && retry != nullptr && box->clickedButton() == retry;
    delete box.data();
    if (retried) {
        return MessageBoxChoice::retry;
    }
    return cancel != nullptr ? MessageBoxChoice::cancel : MessageBoxChoice::ok;
}

int show_popup_menu(QWidget* owner, const QStringList& items) {
    QMenu menu(owner);
    std::vector<QAction*> actions;
    actions.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& item : items) {
        actions.push_back(item == QLatin1String("-") ? menu.addSeparator() : menu.addAction(item));
    }
    // Quirk: on Wayland a pop-up menu can be opened only beside a shown window of the program;
    // with the window in the tray there is none (a host that draws no menu, swaybar, asks for
    // it), and Qt then opens the menu as an ordinary window, which a tiling compositor
    // stretches over the workspace. Its size is fixed, so the compositor floats it at a
    // place of its own choosing: no place beside the pointer can be asked for there.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        (owner == nullptr || !owner->isVisible())) {
        menu.setFixedSize(menu.sizeHint());
    }
    const QAction* chosen = menu.exec(QCursor::pos());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (chosen != nullptr && actions[i] == chosen) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

platform::MessageBoxChoice QtPlatform::message_box(std::string_view text, std::string_view title,
                                                   int style) {
    return show_message_box(modal_owner(), to_qstring(text), to_qstring(title), style);
}

int QtPlatform::popup_menu(WindowId owner, const std::vector<std::string>& captions) {
    QStringList items;
    for (const auto& caption : captions) {
        items.push_back(QString::fromStdString(caption));
    }
    return show_popup_menu(window_widget(owner), items);
}

}  // namespace tarnlow::qt
