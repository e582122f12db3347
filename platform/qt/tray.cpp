#include "platform/qt/tray.h"

#include <QAction>
#include <QCursor>
#include <QPixmap>
#include <QToolTip>

#include "platform/shell_record.h"

namespace tarnlow::qt {

namespace {

// The shell's mouse message codes.
constexpr int left_button_down = 513;
constexpr int left_button_double_click = 515;
constexpr int right_button_down = 516;

QIcon blank_icon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

}  // namespace

Tray::Tray(Hooks hooks)
    : hooks_(std::move(hooks)), area_(std::make_unique<NotificationArea>([this](bool available) {
          if (hooks_.area_changed) {
              hooks_.area_changed(available);
          }
      })) {}

Tray::~Tray() {
    remove_all();
}

bool Tray::available() {
    return NotificationArea::available();
}

void Tray::set_menu(const QStringList& captions) {
    menu_ = std::make_unique<QMenu>();
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (captions[i] == QStringLiteral("-")) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(captions[i]);
        // Posted, as the XEmbed pop-up's choice returns once the menu is closed: the program's
        // handler may open a modal window or end the program.
        QObject::connect(action, &QAction::triggered, &context_, [this, index = int(i)] {
            QMetaObject::invokeMethod(
                &context_,
                [this, index] {
                    if (hooks_.menu_chosen) {
                        hooks_.menu_chosen(index);
                    }
                },
                Qt::QueuedConnection);
        });
    }
    if (area_->uses_dbus()) {
        for (auto& [key, icon] : icons_) {
            icon.qt->setContextMenu(menu_.get());
        }
    }
}

int Tray::code_for(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return left_button_down;
        case QSystemTrayIcon::Context:
            return right_button_down;
        case QSystemTrayIcon::DoubleClick:
            return left_button_double_click;
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            break;
    }
    return 0;
}

void Tray::notify(platform::ShellMessage message, const platform::ShellRecord& record) {
    namespace sr = platform::shell_record;
    const Key key{sr::read_u32(record, sr::window_offset), sr::read_u32(record, sr::id_offset)};
    const auto found = icons_.find(key);
    switch (message) {
        case platform::ShellMessage::add: {
            if (found != icons_.end()) {
                return;
            }
            Icon& icon = icons_[key];
            icon.qt = std::make_unique<QSystemTrayIcon>();
            // On an XEmbed tray no context menu is given to Qt: a right click reaches the
            // program as the context request only, and the program's own pop-up menu is the
            // one menu shown (given a menu, Qt would pop it up itself as well). A D-Bus host
            // (xfce4-panel, waybar, Plasma) draws the exported menu itself and never asks the
            // program, so it gets the program's menu; a host that asks instead (swaybar) gets
            // the program's pop-up.
            if (menu_ != nullptr && area_->uses_dbus()) {
                icon.qt->setContextMenu(menu_.get());
            }
            QObject::connect(icon.qt.get(), &QSystemTrayIcon::activated, &context_,
                             [this, key](QSystemTrayIcon::ActivationReason reason) {
                                 on_activated(key, reason);
                             });
            apply(icon, record);
            icon.qt->show();
            return;
        }
        case platform::ShellMessage::modify:
            if (found != icons_.end()) {
                apply(found->second, record);
            }
            return;
        case platform::ShellMessage::remove:
            if (found != icons_.end()) {
                found->second.qt->hide();
                icons_.erase(found);
            }
            return;
    }
}

void Tray::apply(Icon& icon, const platform::ShellRecord& record) {
    namespace sr = platform::shell_record;
    const auto fields = sr::decode(record);
    if ((fields.flags & sr::flag_message) != 0) {
        icon.has_message = true;
        icon.message = fields.callback_message;
    }
    // Qt sends the host every change, so only changes are passed on.
    if ((fields.flags & sr::flag_icon) != 0 && (!icon.has_icon || icon.icon != fields.icon)) {
        icon.has_icon = true;
        icon.icon = fields.icon;
        QIcon picture = hooks_.icon_for ? hooks_.icon_for(fields.icon) : QIcon();
        icon.qt->setIcon(picture.isNull() ? blank_icon() : picture);
    } else if (!icon.has_icon && icon.qt->icon().isNull()) {
        // A record without a picture still takes its place in the tray, blank.
        icon.qt->setIcon(blank_icon());
    }
    if ((fields.flags & sr::flag_tip) != 0) {
        // The tip is ANSI text; the program's tips are plain ASCII figures.
        const QString tip =
            QString::fromLatin1(fields.tip.data(), static_cast<qsizetype>(fields.tip.size()));
        if (tip != icon.tip) {
            icon.tip = tip;
            // A D-Bus host hears of it at once (NewToolTip).
            icon.qt->setToolTip(tip);
            show_tip(icon);
        }
    }
}

void Tray::show_tip(Icon& icon) {
    // An XEmbed icon's tooltip is Qt's own, drawn once when the pointer comes to rest: while it
    // is up it is drawn again with the new text, so it follows the figure.
    if (!QToolTip::isVisible()) {
        return;
    }
    const QRect area = icon.qt->geometry();
    const QPoint pointer = QCursor::pos();
    if (area.isValid() && area.contains(pointer)) {
        QToolTip::showText(pointer, icon.tip);
    }
}

void Tray::on_activated(const Key& key, QSystemTrayIcon::ActivationReason reason) {
    const int code = code_for(reason);
    const auto found = icons_.find(key);
    if (code == 0 || found == icons_.end() || !found->second.has_message) {
        return;
    }
    const std::uint32_t message = found->second.message;
    // Posted, as the shell posts its callback message: the program's handler may remove the
    // icon or open a menu, which must not happen inside Qt's own mouse handling of the icon.
    QMetaObject::invokeMethod(
        &context_,
        [this, window = key.first, message, code] {
            if (hooks_.callback) {
                hooks_.callback(window, message, code);
            }
        },
        Qt::QueuedConnection);
}

void Tray::remove_all() {
    for (auto& [key, icon] : icons_) {
        icon.qt->hide();
    }
    icons_.clear();
}

const QSystemTrayIcon* Tray::find(std::uint32_t window, std::uint32_t id) const {
    const auto found = icons_.find(Key{window, id});
    return found == icons_.end() ? nullptr : found->second.qt.get();
}

void Tray::activate(std::uint32_t window, std::uint32_t id,
                    QSystemTrayIcon::ActivationReason reason) {
    on_activated(Key{window, id}, reason);
}

}  // namespace tarnlow::qt
