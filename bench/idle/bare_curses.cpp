// The terminal's own idle cost, for comparison with Tarnlow on a terminal: a bare curses
// program that reads the swap figures (sysinfo) every 500 ms on a fixed grid and redraws its
// three lines only when their text changes; it waits in poll() on the terminal, as Tarnlow's
// terminal platform does. Ends on any key.
#include <curses.h>
#include <poll.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

long long now_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long swap_tenths() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return 0;
    }
    const unsigned long long unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    return static_cast<long long>((info.totalswap - info.freeswap) * unit * 10 / 1048576);
}

std::string mb(long long tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "%5lld.%lld Mb", tenths / 10, tenths % 10);
    return text;
}

}  // namespace

int main() {
    initscr();
    cbreak();
    noecho();
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    curs_set(0);

    constexpr long long interval = 500'000'000LL;
    long long next = now_ns() + interval;
    long long minimum = swap_tenths();
    long long maximum = minimum;
    long long shown[3] = {-1, -1, -1};  // the figures of the lines drawn
    for (;;) {
        const long long left = std::max(0LL, next - now_ns());
        const timespec timeout{static_cast<time_t>(left / 1'000'000'000LL),
                               static_cast<long>(left % 1'000'000'000LL)};
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&input, 1, &timeout, nullptr) > 0) {
            if (getch() != ERR) {
                break;
            }
            continue;
        }
        const long long at = now_ns();
        next += ((at - next) / interval + 1) * interval;  // the next point of the grid
        const long long used = swap_tenths();
        minimum = std::min(minimum, used);
        maximum = std::max(maximum, used);
        // A line is made and drawn only when a figure in it changed.
        const long long figures[3] = {
            used, minimum * 1'000'000'000LL + maximum,
            std::min(minimum, 0LL) * 1'000'000'000LL + std::max(maximum, 9'999'999LL)};
        bool changed = false;
        for (int i = 0; i < 3; ++i) {
            if (figures[i] == shown[i]) {
                continue;
            }
            shown[i] = figures[i];
            const std::string line =
                i == 0   ? mb(used)
                : i == 1 ? "Min: " + mb(minimum) + "    Max: " + mb(maximum)
                         : "Record Min: " + mb(std::min(minimum, 0LL)) +
                               "    Record Max: " + mb(std::max(maximum, 9'999'999LL));
            mvaddstr(i + 1, 2, line.c_str());
            clrtoeol();
            changed = true;
        }
        if (changed) {
            refresh();
        }
    }
    endwin();
    return 0;
}
