#include "platform/qt/qt_main.h"

#include <QApplication>

#include "platform/qt/qt_platform.h"
#include "platform/qt/signals.h"
#include "windows/application.h"

namespace tarnlow::qt {

int run_program(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name the desktop knows the program by (its .desktop file, its tray item). No display
    // name is set: Qt would append it to every window title, and the caption is the figure.
    QGuiApplication::setApplicationName(QStringLiteral("tarnlow"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnlow"));
    QtPlatform platform;
    const SessionEndWatcher session_end([&platform] { platform.end_session(); });
    const DisplayLossWatcher display_loss([&platform] { platform.process_ending(); });
    return tarnlow::run_program(platform);
}

}  // namespace tarnlow::qt
