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
// others, so the records are saved; so do SIGXCPU (the CPU-time limit reached) and SIGPWR (the
// power failing), which would otherwise end the process unsaved. A crash is not answered with a
// save: the figures of a program that crashed cannot be trusted, and the periodic save has kept
// them up to a minute ago.
constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGPWR};
constexpr int fatal_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int handled_count = 13;  // stop signals, SIGWINCH, fatal signals, SIGPIPE
static_assert(std::size(stop_signals) + 1 + std::size(fatal_signals) + 1 == handled_count);

// A signal handler reaches only static storage: the pipe's write end.
volatile std::sig_atomic_t pipe_write_fd = -1;

void on_notice(int signal_number) {
    const int saved_errno = errno;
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
    int slot = 0;
    for (int signal_number : stop_signals) {
        install(signal_number, on_notice, previous_[slot++]);
    }
    install(SIGWINCH, on_notice, previous_[slot++]);
    for (int signal_number : fatal_signals) {
        install(signal_number, on_fatal, previous_[slot++]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_[slot++]);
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
    sigaction(SIGPIPE, &previous_[slot++], nullptr);
    pipe_write_fd = -1;
    close(read_fd_);
    close(write_fd_);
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
