#include "platform/qt/tray.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QPixmap>
#include <QToolTip>

#include "platform/qt/qt_platform.h"
#include "platform/shell_record.h"

namespace tarnlow::qt {

using platform::Event;
using platform::WindowId;

namespace {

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
        for (auto& [key, shown] : shown_) {
            shown.qt->setContextMenu(menu_.get());
        }
    }
}

platform::MouseCode Tray::code_for(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return platform::MouseCode::left_down;
        case QSystemTrayIcon::Context:
            return platform::MouseCode::right_down;
        case QSystemTrayIcon::DoubleClick:
            return platform::MouseCode::left_double;
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            break;
    }
    return platform::MouseCode::none;
}

void Tray::notify(platform::ShellMessage message, const platform::ShellRecord& record) {
    if (table_.apply(message, record)) {
        sync();
    }
}

void Tray::sync() {
    const auto& icons = table_.icons();
    std::erase_if(shown_, [&](auto& entry) {
        const bool gone = std::none_of(icons.begin(), icons.end(), [&](const auto& icon) {
            return Key{icon.window, icon.id} == entry.first;
        });
        if (gone) {
            entry.second.qt->hide();
        }
        return gone;
    });
    for (const auto& icon : icons) {
        const Key key{icon.window, icon.id};
        auto found = shown_.find(key);
        if (found == shown_.end()) {
            Shown& added = shown_[key];
            added.qt = std::make_unique<QSystemTrayIcon>();
            // On an XEmbed tray no context menu is given to Qt: a right click reaches the
            // program as the context request only, and the program's own pop-up menu is the
            // one menu shown (given a menu, Qt would pop it up itself as well). A D-Bus host
            // (xfce4-panel, waybar, Plasma) draws the exported menu itself and never asks the
            // program, so it gets the program's menu; a host that asks instead (swaybar) gets
            // the program's pop-up.
            if (menu_ != nullptr && area_->uses_dbus()) {
                added.qt->setContextMenu(menu_.get());
            }
            QObject::connect(added.qt.get(), &QSystemTrayIcon::activated, &context_,
                             [this, key](QSystemTrayIcon::ActivationReason reason) {
                                 on_activated(key, reason);
                             });
            show(added, icon);
            added.qt->show();
        } else {
            show(found->second, icon);
        }
    }
}

void Tray::show(Shown& shown, const platform::ShellIcons::Icon& icon) {
    namespace sr = platform::shell_record;
    // Qt sends the host every change, so only changes are passed on.
    const bool has_picture = (icon.flags & sr::flag_icon) != 0;
    if (has_picture && (!shown.has_picture || shown.picture != icon.icon)) {
        shown.has_picture = true;
        shown.picture = icon.icon;
        QIcon picture = hooks_.icon_for ? hooks_.icon_for(icon.icon) : QIcon();
        shown.qt->setIcon(picture.isNull() ? blank_icon() : picture);
    } else if (!has_picture && shown.qt->icon().isNull()) {
        // A record without a picture still takes its place in the tray, blank.
        shown.qt->setIcon(blank_icon());
    }
    // The tip is ANSI text; the program's tips are plain ASCII figures.
    const QString tip =
        QString::fromLatin1(icon.tip.data(), static_cast<qsizetype>(icon.tip.size()));
    if (tip != shown.tip) {
        shown.tip = tip;
        // A D-Bus host hears of it at once (NewToolTip).
        shown.qt->setToolTip(tip);
        show_tip(shown);
    }
}

void Tray::show_tip(Shown& shown) {
    // An XEmbed icon's tooltip is Qt's own, drawn once when the pointer comes to rest: while it
    // is up it is drawn again with the new text, so it follows the figure.
    if (!QToolTip::isVisible()) {
        return;
    }
    const QRect area = shown.qt->geometry();
    const QPoint pointer = QCursor::pos();
    if (area.isValid() && area.contains(pointer)) {
        QToolTip::showText(pointer, shown.tip);
    }
}

void Tray::on_activated(const Key& key, QSystemTrayIcon::ActivationReason reason) {
    const platform::MouseCode code = code_for(reason);
    const auto& icons = table_.icons();
    const auto found = std::find_if(icons.begin(), icons.end(), [&](const auto& icon) {
        return Key{icon.window, icon.id} == key;
    });
    if (code == platform::MouseCode::none || found == icons.end() ||
        (found->flags & platform::shell_record::flag_message) == 0) {
        return;
    }
    // Posted, as the shell posts its callback message: the program's handler may remove the
    // icon or open a menu, which must not happen inside Qt's own mouse handling of the icon.
    QMetaObject::invokeMethod(
        &context_,
        [this, window = key.first, code] {
            if (hooks_.callback) {
                hooks_.callback(window, code);
            }
        },
        Qt::QueuedConnection);
}

void Tray::remove_all() {
    table_.clear();
    sync();
}

const QSystemTrayIcon* Tray::find(std::uint32_t window, std::uint32_t id) const {
    const auto found = shown_.find(Key{window, id});
    return found == shown_.end() ? nullptr : found->second.qt.get();
}

void Tray::activate(std::uint32_t window, std::uint32_t id,
                    QSystemTrayIcon::ActivationReason reason) {
    on_activated(Key{window, id}, reason);
}

void QtPlatform::set_tray_menu(WindowId owner, const std::vector<std::string>& captions) {
    QStringList items;
    for (const auto& caption : captions) {
        items.push_back(QString::fromStdString(caption));
    }
    tray_menu_owner_ = owner;
    tray_.set_menu(items);
}

void QtPlatform::shell_notify_icon(platform::ShellMessage message,
                                   const platform::ShellRecord& record) {
    tray_.notify(message, record);
}

bool QtPlatform::has_notification_area() {
    return Tray::available();
}

void QtPlatform::tray_callback(std::uint32_t native_window, platform::MouseCode code) {
    // The shell's callback reaches the record's window.
    for (const auto& [id, window] : windows_) {
        if (native_window_handle(id) == native_window) {
            deliver(Event::shell_callback(id, code));
            return;
        }
    }
}

}  // namespace tarnlow::qt
