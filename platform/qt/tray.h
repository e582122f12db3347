// The shell's notification area on the Qt platform: the program's notification-icon records
// carried to QSystemTrayIcon (a StatusNotifierItem host or an XEmbed tray, whichever the
// desktop has), the menu for hosts that draw it themselves, and the area's comings and goings.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/platform.h"
#include "platform/qt/tray_area.h"
#include "platform/shell_icons.h"

namespace tarnlow::qt {

class Tray {
  public:
    struct Hooks {
        // The picture for an icon handle from a record; a null icon if the handle is unknown.
        std::function<QIcon(std::uint32_t icon)> icon_for;
        // The shell's callback message for an icon of `window`, with the mouse code.
        std::function<void(std::uint32_t window, platform::MouseCode code)> callback;
        // The notification area appeared or went away.
        std::function<void(bool available)> area_changed;
        // Item `index` of the menu given to set_menu was chosen in the host's own menu.
        std::function<void(int index)> menu_chosen;
    };

    explicit Tray(Hooks hooks);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Adds, modifies or deletes the icon the record names by its window and identifier, by the
    // shell's own rules (platform/shell_icons.h).
    void notify(platform::ShellMessage message, const platform::ShellRecord& record);
    void remove_all();

    // The menu a D-Bus tray host draws for the icons by itself; "-" is a separator. XEmbed
    // trays never get it: there Qt would pop it up beside the program's own pop-up menu.
    void set_menu(const QStringList& captions);

    static bool available();
    NotificationArea& area() { return *area_; }

    // The mouse code the shell sends for a Qt activation; none for none.
    static platform::MouseCode code_for(QSystemTrayIcon::ActivationReason reason);

    // For tests.
    const QSystemTrayIcon* find(std::uint32_t window, std::uint32_t id) const;
    void activate(std::uint32_t window, std::uint32_t id, QSystemTrayIcon::ActivationReason reason);

  private:
    using Key = std::pair<std::uint32_t, std::uint32_t>;
    // What one icon of the table shows through Qt, as last handed to Qt.
    struct Shown {
        std::unique_ptr<QSystemTrayIcon> qt;
        bool has_picture = false;
        std::uint32_t picture = 0;
        QString tip;
    };

    // Brings the Qt icons in line with the table: new ones made, gone ones hidden, changed
    // pictures and tips passed on.
    void sync();
    void show(Shown& shown, const platform::ShellIcons::Icon& icon);
    void show_tip(Shown& shown);
    void on_activated(const Key& key, QSystemTrayIcon::ActivationReason reason);

    Hooks hooks_;
    // The receiver of queued callbacks; they die with the tray.
    QObject context_;
    platform::ShellIcons table_;
    std::map<Key, Shown> shown_;
    std::unique_ptr<NotificationArea> area_;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace tarnlow::qt
