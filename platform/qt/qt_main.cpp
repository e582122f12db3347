/*
 * Picks the display system Qt will draw on, then sets up Qt and the platform object and runs the
 * program on them. choose_platform tries X11 before Wayland and passes its answer on through
 * QT_QPA_PLATFORM, which QApplication reads as it is constructed, so it has to be called before
 * run_program. A display counts only if its plugin file is found and a trial connection succeeds.
 * If neither does, the caller gets false and the reasons as text.
 */
#include "platform/qt/qt_main.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/qt/qt_platform.h"
#include "platform/qt/signals.h"
#include "windows/application.h"

// Last: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>

namespace tarnlow::qt {

namespace {

// An unset variable and an empty one look the same to callers. The view points into the
// environment; nothing is copied.
std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// Whether a platform plugin whose file name starts with `prefix` is where Qt looks for it.
bool has_plugin(const char* prefix) {
    QStringList directories{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    const QString extra = QString::fromLocal8Bit(std::getenv("QT_PLUGIN_PATH"));
    if (!extra.isEmpty()) {
        directories += extra.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }
    for (const QString& directory : directories) {
        const QDir platforms(directory + QStringLiteral("/platforms"));
        // The trailing * lets one prefix match plugins whose names continue differently.
        if (!platforms.entryList({QString::fromLatin1(prefix) + QLatin1Char('*')}, QDir::Files)
                 .isEmpty()) {
            return true;
        }
    }
    return false;
}

bool x11_opens(std::string_view display) {
    if (display.empty() || !has_plugin("libqxcb")) {
        return false;
    }
    // Given null, Xlib reads DISPLAY itself; the parameter serves only for the test above.
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

// The compositor's socket accepts a connection: $WAYLAND_DISPLAY, absolute or in
// $XDG_RUNTIME_DIR.
bool wayland_answers(std::string_view name) {
    if (name.empty() || !has_plugin("libqwayland")) {
        return false;
    }
    std::string path(name);
    // With XDG_RUNTIME_DIR=/run/user/1000, "wayland-0" becomes /run/user/1000/wayland-0.
    if (path.front() != '/') {
        const std::string_view runtime = variable("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return false;
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // >= rather than >, because the copy below also takes the terminating zero.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A socket file whose compositor has gone refuses the connection, so the file's existence
    // alone is not enough.
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

bool choose_platform(std::string& problem) {
    if (!variable("QT_QPA_PLATFORM").empty()) {
        return true;  // the user's own choice
    }
    const std::string_view x11 = variable("DISPLAY");
    const std::string_view wayland = variable("WAYLAND_DISPLAY");
    // Where both displays answer, as in a Wayland session with Xwayland, xcb is chosen.
    if (x11_opens(x11)) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }
    if (wayland_answers(wayland)) {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        return true;
    }
    std::string reasons;
    const auto add = [&reasons](const std::string& reason) {
        reasons += (reasons.empty() ? "" : "; ") + reason;
    };
    if (!x11.empty()) {
        // Looks for the plugin again to tell which of the two tests failed.
        add(has_plugin("libqxcb") ? "the X display \"" + std::string(x11) + "\" cannot be opened"
                                  : "Qt's X11 plugin is not installed");
    }
    if (!wayland.empty()) {
        add(has_plugin("libqwayland")
                ? "the Wayland display \"" + std::string(wayland) + "\" does not answer"
                : "Qt's Wayland plugin is not installed (package qt6-wayland)");
    }
    problem = "no desktop display can be used: " + reasons;
    return false;
}

int run_program(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name the desktop knows the program by (its .desktop file, its tray item). No display
    // name is set: Qt would append it to every window title, and the caption is the figure.
    QGuiApplication::setApplicationName(QStringLiteral("tarnlow"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnlow"));
    // Built after app, whose event dispatcher PollWatch looks up in its constructor.
    QtPlatform platform;
    // The watchers' callbacks hold a reference to platform; declared after it, they are destroyed
    // before it.
    const SessionEndWatcher session_end([&platform] { platform.end_session(); });
    const DisplayLossWatcher display_loss([&platform] { platform.process_ending(); });
    return tarnlow::run_program(platform);
}

}  // namespace tarnlow::qt
