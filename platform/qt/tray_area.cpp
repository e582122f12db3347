#include "platform/qt/tray_area.h"
#include "platform/qt/xlib_requests.h"

#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <string>

#include <memory>

namespace tarnlow::qt {

namespace {

const QString watcher_service = QStringLiteral("org.kde.StatusNotifierWatcher");

// The test Qt makes, once per process, to show icons as StatusNotifierItems rather than
// through XEmbed: a watcher on the session bus with a host registered with it. Made right
// after Qt's own, it gives the same answer.
bool status_notifier_host_registered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(watcher_service).value()) {
        return false;
    }
    QDBusInterface watcher(watcher_service, QStringLiteral("/StatusNotifierWatcher"),
                           watcher_service, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

xcb_atom_t intern(xcb_connection_t* connection, const std::string& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

NotificationArea::NotificationArea(std::function<void(bool)> changed)
    : changed_(std::move(changed)) {
    available_ = available();
    uses_dbus_ = status_notifier_host_registered();
    watch_xembed();
    // A D-Bus tray lives as long as its watcher's bus name (the panel that hosts it).
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        dbus_watcher_ = std::make_unique<QDBusServiceWatcher>(
            watcher_service, bus, QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(dbus_watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                         [this] { recheck_soon(); });
    }
}

NotificationArea::~NotificationArea() {
    if (xcb_ != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool NotificationArea::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void NotificationArea::watch_xembed() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    auto* connection = x11->connection();
    // The tray of the screen the program runs on (DISPLAY=:0.1 is screen 1), the one Qt docks
    // its icons in; each screen of a display has a tray of its own.
    const int number = x11_default_screen();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0 || screens.data == nullptr) {
        return;
    }
    xcb_ = connection;
    root_ = screens.data->root;
    selection_ = intern(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(number));
    manager_ = intern(connection, "MANAGER");
    // A new tray announces itself to the root window with a MANAGER message, sent to the
    // clients that listen for structure changes there. Qt listens already; asking for it
    // again keeps whatever else Qt asked for.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root_),
                                        nullptr),
        &std::free);
    if (attributes) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection_),
                                      nullptr),
        &std::free);
    if (owner) {
        select_tray_window(owner->owner);
    }
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void NotificationArea::select_tray_window(std::uint32_t window) {
    tray_window_ = window;
    if (window == XCB_WINDOW_NONE) {
        return;
    }
    // Its destruction is the tray going away. The same mask Qt's own tray tracking asks for;
    // a window already gone answers with an error that is checked here, not reported.
    auto* connection = static_cast<xcb_connection_t*>(xcb_);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(xcb_request_check(connection, xcb_change_window_attributes_checked(
                                                connection, window, XCB_CW_EVENT_MASK, &mask)));
}

bool NotificationArea::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (tray_window_ != XCB_WINDOW_NONE && destroyed->window == tray_window_) {
                tray_window_ = XCB_WINDOW_NONE;
                recheck_soon();
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            if (client->window == root_ && client->type == manager_ &&
                client->data.data32[1] == selection_) {
                select_tray_window(client->data.data32[2]);
                recheck_soon();
            }
            break;
        }
        default:
            break;
    }
    return false;  // Qt's own tray tracking sees the same events
}

void NotificationArea::recheck_soon() {
    // After Qt has handled the same event: its tray tracking must have forgotten the old tray
    // window before the question is asked again.
    if (recheck_queued_) {
        return;
    }
    recheck_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        recheck_queued_ = false;
        recheck();
    });
}

void NotificationArea::recheck() {
    const bool now = available();
    if (now != available_) {
        available_ = now;
        if (changed_) {
            changed_(now);
        }
    }
}

}  // namespace tarnlow::qt
