// The Linux program's entry: the desktop platform when there is a display to connect to, the
// terminal platform otherwise. The program itself takes no command line.
#include <cstdlib>

#if HAVE_TARNLOW_PLATFORM_QT
#include "platform/qt/qt_main.h"
#endif
#if HAVE_TARNLOW_PLATFORM_TTY
#include "platform/tty/tty_main.h"
#endif

namespace {

bool has_display() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
#if HAVE_TARNLOW_PLATFORM_QT
    if (has_display()) {
        return tarnlow::qt::run_program(argc, argv);
    }
#else
    (void)argc;
    (void)argv;
    (void)has_display;
#endif
#if HAVE_TARNLOW_PLATFORM_TTY
    return tarnlow::tty::run_program();
#else
    return 1;
#endif
}
