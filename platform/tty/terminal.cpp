#include "platform/tty/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/tty/curses_api.h"

namespace tarnlow::tty {

namespace {

// What the signal-safe restore needs, kept where a signal handler can reach it: the modes the
// terminal had before curses started, and the bytes that leave curses' screen modes.
struct EmergencyState {
    termios modes{};
    bool have_modes = false;
    char reset[256] = {};
    std::size_t reset_size = 0;
};
EmergencyState emergency;

void append_reset(const char* bytes) {
    if (bytes == nullptr || bytes == reinterpret_cast<const char*>(-1)) {
        return;
    }
    const std::size_t size = std::strlen(bytes);
    if (emergency.reset_size + size < sizeof emergency.reset) {
        std::memcpy(emergency.reset + emergency.reset_size, bytes, size);
        emergency.reset_size += size;
    }
}

char* capability(const char* name) {
    return tigetstr(const_cast<char*>(name));
}

bool usable(const char* value) {
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

void emergency_restore_terminal() noexcept {
    if (emergency.reset_size > 0) {
        [[maybe_unused]] const auto written =
            ::write(STDOUT_FILENO, emergency.reset, emergency.reset_size);
    }
    if (emergency.have_modes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &emergency.modes);
    }
}

Terminal::Terminal() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error(
            "Tarnlow needs a desktop (DISPLAY or WAYLAND_DISPLAY) or a terminal to run in.");
    }
    std::setlocale(LC_ALL, "");
    emergency.have_modes = tcgetattr(STDIN_FILENO, &emergency.modes) == 0;
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("Tarnlow cannot use this terminal (TERM=") +
                                 (term != nullptr ? term : "") + ").");
    }
    screen_ = screen;
    active_ = true;
    set_term(screen);
    cbreak();  // Ctrl-C still raises SIGINT, which ends the session in an orderly way
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    // Home and End as tmux, screen, rxvt and the Linux console send them, where the TERM in
    // use does not know them (a terminal description of another terminal, as inside tmux);
    // a sequence the description already gives a key keeps it.
    for (const auto& [sequence, key] :
         {std::pair{"\033[1~", KEY_HOME}, std::pair{"\033[4~", KEY_END},
          std::pair{"\033[7~", KEY_HOME}, std::pair{"\033[8~", KEY_END},
          std::pair{"\033[H", KEY_HOME}, std::pair{"\033[F", KEY_END},
          std::pair{"\033OH", KEY_HOME}, std::pair{"\033OF", KEY_END}}) {
        if (key_defined(sequence) == 0) {
            define_key(sequence, key);
        }
    }
    curs_set(0);
    // Every event of the two buttons: with presses alone in the mask, curses loses clicks read
    // together (it joins two into a double click, which that mask leaves out, and reports one
    // press). The platform counts clicks and double clicks as that many presses (see
    // input.cpp). Presses are reported at once; a terminal that does not report releases
    // still works.
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED |
                  BUTTON1_TRIPLE_CLICKED | BUTTON3_PRESSED | BUTTON3_RELEASED | BUTTON3_CLICKED |
                  BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED | BUTTON4_PRESSED |
                  BUTTON5_PRESSED,
              nullptr);
    mouseinterval(0);

    if (usable(capability("kmous"))) {
        append_reset("\033[?1000l\033[?1002l\033[?1006l");
    }
    append_reset(capability("sgr0"));
    append_reset(capability("cnorm"));
    append_reset(capability("rmcup"));
}

Terminal::~Terminal() {
    restore();
    if (screen_ != nullptr) {
        delscreen(static_cast<SCREEN*>(screen_));
    }
}

void Terminal::restore() noexcept {
    if (!active_) {
        return;
    }
    active_ = false;
    curs_set(1);
    endwin();
    std::fflush(stdout);
    emergency.reset_size = 0;  // nothing is left to undo
    if (emergency.have_modes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &emergency.modes);
    }
}

void Terminal::update_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    redraw_all();
}

void Terminal::redraw_all() {
    clearok(curscr, TRUE);
}

int Terminal::columns() const {
    return COLS;
}

int Terminal::lines() const {
    return LINES;
}

}  // namespace tarnlow::tty
