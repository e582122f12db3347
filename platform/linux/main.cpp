// The entry of the two Linux programs, built from this one file:
// - `tarnlow`, the terminal program (ncurses, no Qt). Where a display is named and the desktop
//   program is installed beside it, it becomes that program (exec, same process, same
//   arguments); otherwise it runs in the terminal. So a machine without Qt never loads it.
// - `tarnlow-desktop` (TARNLOW_DESKTOP_PROGRAM), the desktop program on Qt, which runs in the
//   terminal itself when the display it was given cannot be used.
// Both read the command line first: asked for help or the version, or given an argument they
// do not take, they answer and end before any window, terminal screen or file is touched.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/command_line.h"
#include "platform/platform.h"

#if HAVE_TARNLOW_PLATFORM_QT
#include "platform/qt/qt_main.h"
#endif
#if HAVE_TARNLOW_PLATFORM_TTY
#include "platform/tty/tty_main.h"
#endif

namespace {

constexpr const char* usage_text =
    "Usage: tarnlow [--help | --version]\n"
    "\n"
    "Tarnlow watches how much swap space is in use: the current use in Mb, the\n"
    "smallest and largest use since it started, and the all-time records.\n"
    "\n"
    "It opens a window where a desktop display is there (DISPLAY or WAYLAND_DISPLAY)\n"
    "and the desktop program is installed, and runs in this terminal otherwise.\n"
    "The records and options are kept in tarnlow.ini, in the directory Tarnlow is\n"
    "started in.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n"
    "\n"
    "The keys and the settings file are described in the manual: man tarnlow\n";

// Answers a command line that does not run the program; the process exit code.
int answer(const tarnlow::platform::CommandLine& line) {
    using tarnlow::platform::CommandLineRequest;
    if (line.request == CommandLineRequest::unknown) {
        std::fprintf(stderr, "tarnlow: unknown argument '%.*s'; see 'tarnlow --help'\n",
                     static_cast<int>(line.unknown_argument.size()), line.unknown_argument.data());
        return tarnlow::platform::exit_usage;
    }
    std::fputs(
        line.request == CommandLineRequest::help ? usage_text : "tarnlow " TARNLOW_VERSION "\n",
        stdout);
    // A full disk or a closed pipe is told, not taken for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "tarnlow: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return tarnlow::platform::exit_failure;
    }
    return tarnlow::platform::exit_normal;
}

bool has_display() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

#if !TARNLOW_DESKTOP_PROGRAM
// The desktop program, if it is installed: beside this program (a build tree), or where the
// installation puts it relative to this program's directory (TARNLOW_DESKTOP_FROM_BINDIR).
// Found from the program's own file, never from the PATH or the environment.
std::string installed_desktop_program() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    std::string directory(self, static_cast<std::size_t>(length));
    directory.erase(directory.rfind('/') + 1);
    for (const char* relative : {"tarnlow-desktop", TARNLOW_DESKTOP_FROM_BINDIR}) {
        std::string path = directory + relative;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const tarnlow::platform::CommandLine line =
        tarnlow::platform::read_command_line(argc, argv, false);
    if (line.request != tarnlow::platform::CommandLineRequest::run) {
        return answer(line);
    }
#if TARNLOW_DESKTOP_PROGRAM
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
    if (has_display()) {
        const std::string desktop = installed_desktop_program();
        if (!desktop.empty()) {
            ::execv(desktop.c_str(), argv);
            std::fprintf(stderr,
                         "tarnlow: cannot start %s (%s); running in the terminal instead.\n",
                         desktop.c_str(), std::strerror(errno));
        }
    }
#endif
#if HAVE_TARNLOW_PLATFORM_TTY
    return tarnlow::tty::run_program();
#else
    std::fputs(
        "tarnlow: this build has no terminal interface, and no desktop display can be "
        "used.\n",
        stderr);
    return tarnlow::platform::exit_failure;
#endif
}
