// The desktop's notification area as Qt sees it: whether there is one, whether Qt speaks to it
// over D-Bus (StatusNotifierItem) or XEmbed, and when it appears or goes away.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace tarnlow::qt {

class NotificationArea final : public QObject, public QAbstractNativeEventFilter {
  public:
    // `changed` is called with the new answer of available() each time it changes.
    explicit NotificationArea(std::function<void(bool available)> changed);
    ~NotificationArea() override;
    NotificationArea(const NotificationArea&) = delete;
    NotificationArea& operator=(const NotificationArea&) = delete;

    static bool available();
    // Whether Qt shows tray icons as StatusNotifierItems: then the host draws the icon's menu
    // itself, from the menu given to Qt.
    bool uses_dbus() const { return uses_dbus_; }

    // Asks again, now, and reports a change; for the watchers below and for tests.
    void recheck();

  protected:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    void watch_xembed();
    void select_tray_window(std::uint32_t window);
    void recheck_soon();

    std::function<void(bool)> changed_;
    bool available_ = false;
    bool uses_dbus_ = false;
    bool recheck_queued_ = false;
    // XEmbed: the tray manager's selection, its MANAGER announcement, and its window.
    void* xcb_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t tray_window_ = 0;
    // D-Bus: the StatusNotifierWatcher's bus name.
    std::unique_ptr<QDBusServiceWatcher> dbus_watcher_;
};

}  // namespace tarnlow::qt
