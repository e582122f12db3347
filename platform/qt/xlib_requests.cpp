#include "platform/qt/xlib_requests.h"

#include <QGuiApplication>

// Last: Xlib defines macros (Status, None, Bool) that Qt's headers do not expect.
#include <X11/Xlib.h>

namespace tarnlow::qt {

void XlibRequests::title_changed() {
    if (++changes_ < changes_per_round_trip) {
        return;
    }
    changes_ = 0;
    // Only Qt's X11 platform has an Xlib display; on Wayland there is nothing to trim.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->display() != nullptr) {
        XSync(x11->display(), False);
    }
}

int x11_default_screen() {
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    return x11 != nullptr && x11->display() != nullptr ? DefaultScreen(x11->display()) : 0;
}

}  // namespace tarnlow::qt
