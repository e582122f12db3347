#include "platform/qt/accessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace tarnlow::qt {

namespace {

// The property a window's role is kept in: Qt otherwise describes every top-level QWidget as
// a plain "client" area, which AT-SPI reports as a filler.
constexpr const char* role_property = "tarnlow_accessible_role";

QAccessibleInterface* window_interface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow()) {
        return nullptr;
    }
    const QVariant role = widget->property(role_property);
    if (!role.isValid()) {
        return nullptr;  // Qt's own windows (menus, message boxes) keep Qt's description
    }
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void set_window_role(QWidget& window, QAccessible::Role role) {
    window.setProperty(role_property, static_cast<int>(role));
}

void install_window_roles() {
    QAccessible::installFactory(window_interface);
}

}  // namespace tarnlow::qt
