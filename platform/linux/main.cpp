// The Linux program's entry: the desktop platform when there is a display to connect to, the
// terminal platform otherwise. The program itself takes no command line.
#include <cstdio>
#include <cstdlib>
#include <string>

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
        std::string problem;
        if (tarnlow::qt::choose_platform(problem)) {
            return tarnlow::qt::run_program(argc, argv);
        }
        // A display is named but none can be used (a Wayland session without Qt's Wayland
        // plugin and no X server, a display that is gone): the terminal rather than nothing.
        std::fprintf(stderr, "tarnlow: %s; running in the terminal instead.\n", problem.c_str());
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
