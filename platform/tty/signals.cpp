#include "platform/tty/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/tty/terminal.h"

namespace tarnlow::tty {

namespace {

// SIGQUIT (Ctrl-backslash, which cbreak mode leaves to the terminal) asks for an end like the
// others, so the records are saved. A crash is not answered with a save: the figures of a
// program that crashed cannot be trusted, and the periodic save has kept them up to a minute ago.
constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int fatal_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int handled_count = 10;  // stop signals, SIGWINCH, fatal signals
static_assert(std::size(stop_signals) + 1 + std::size(fatal_signals) == handled_count);

// A signal handler reaches only static storage: the pipe's write end and the count of stop
// requests not yet answered.
volatile std::sig_atomic_t pipe_write_fd = -1;
volatile std::sig_atomic_t pending_stops = 0;

void on_notice(int signal_number) {
    const int saved_errno = errno;
    if (signal_number != SIGWINCH) {
        pending_stops = pending_stops + 1;
    }
    if (signal_number != SIGWINCH && pending_stops > 1) {
        emergency_restore_terminal();
        _exit(128 + signal_number);
    }
    const char byte = signal_number == SIGWINCH ? 'w' : 's';
    if (pipe_write_fd >= 0) {
        // A full pipe already holds a wake-up, so a failed write loses nothing.
        [[maybe_unused]] const auto written = ::write(pipe_write_fd, &byte, 1);
    }
    errno = saved_errno;
}

void on_fatal(int signal_number) {
    emergency_restore_terminal();
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void install(int signal_number, void (*handler)(int), struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, &previous);
}

}  // namespace

SignalPipe::SignalPipe() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "signal pipe");
    }
    read_fd_ = ends[0];
    write_fd_ = ends[1];
    pipe_write_fd = write_fd_;
    pending_stops = 0;
    int slot = 0;
    for (int signal_number : stop_signals) {
        install(signal_number, on_notice, previous_[slot++]);
    }
    install(SIGWINCH, on_notice, previous_[slot++]);
    for (int signal_number : fatal_signals) {
        install(signal_number, on_fatal, previous_[slot++]);
    }
}

SignalPipe::~SignalPipe() {
    int slot = 0;
    for (int signal_number : stop_signals) {
        sigaction(signal_number, &previous_[slot++], nullptr);
    }
    sigaction(SIGWINCH, &previous_[slot++], nullptr);
    for (int signal_number : fatal_signals) {
        sigaction(signal_number, &previous_[slot++], nullptr);
    }
    pipe_write_fd = -1;
    close(read_fd_);
    close(write_fd_);
}

void SignalPipe::stops_answered() {
    pending_stops = 0;
}

SignalPipe::Arrived SignalPipe::drain() {
    Arrived arrived;
    char bytes[64];
    for (;;) {
        const auto count = ::read(read_fd_, bytes, sizeof bytes);
        if (count <= 0) {
            break;
        }
        for (const char byte : std::string_view(bytes, static_cast<std::size_t>(count))) {
            (byte == 'w' ? arrived.resized : arrived.end_session) = true;
        }
    }
    return arrived;
}

}  // namespace tarnlow::tty
