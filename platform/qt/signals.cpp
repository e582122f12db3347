#include "platform/qt/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

namespace tarnlow::qt {

namespace {

// SIGXCPU (the CPU-time limit reached) and SIGPWR (the power failing) would end the process
// unsaved; they end it as SIGTERM does.
constexpr std::array<int, 6> watched_signals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGPWR};

// The write end of the self-pipe. A signal handler can reach nothing else; it is set only while
// a watcher lives.
volatile std::sig_atomic_t signal_write_fd = -1;

std::array<struct sigaction, watched_signals.size()> previous_actions{};
struct sigaction previous_pipe_action {};

extern "C" void on_signal(int number) {
    const int saved_errno = errno;
    const int fd = signal_write_fd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // Only async-signal-safe work here; a full pipe already holds a pending end.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

// The watcher that std::exit reaches; set only while one lives.
DisplayLossWatcher* exit_watcher = nullptr;

extern "C" void on_process_exit() {
    // Only an exit on the program's own thread: from any other the program's objects are not
    // safe to touch.
    if (exit_watcher != nullptr && exit_watcher->on_its_thread()) {
        DisplayLossWatcher* const watcher = exit_watcher;
        exit_watcher = nullptr;  // once, even if the end itself calls exit
        watcher->fire();
    }
}

}  // namespace

DisplayLossWatcher::DisplayLossWatcher(std::function<void()> on_exit)
    : on_exit_(std::move(on_exit)), thread_(std::this_thread::get_id()) {
    static const bool registered = std::atexit(on_process_exit) == 0;
    if (registered) {
        exit_watcher = this;
    }
}

DisplayLossWatcher::~DisplayLossWatcher() {
    if (exit_watcher == this) {
        exit_watcher = nullptr;
    }
}

void DisplayLossWatcher::fire() {
    if (on_exit_) {
        on_exit_();
    }
}

SessionEndWatcher::SessionEndWatcher(std::function<void()> on_end) : on_end_(std::move(on_end)) {
    std::array<int, 2> fds{-1, -1};
    if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
        read_fd_ = fds[0];
        signal_write_fd = fds[1];
        notifier_ = std::make_unique<QSocketNotifier>(read_fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [this] {
            std::array<unsigned char, 64> buffer{};
            while (::read(read_fd_, buffer.data(), buffer.size()) > 0) {
            }
            fire();
        });
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < watched_signals.size(); ++i) {
            ::sigaction(watched_signals[i], &action, &previous_actions[i]);
        }
        // A write to a closed pipe fails with EPIPE instead of ending the program unsaved.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &previous_pipe_action);
    }
    // Logging out: the session manager asks the program to save. Qt wants a direct connection
    // here, since the manager waits for the answer.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(
            gui, &QGuiApplication::commitDataRequest, &context_,
            [this](QSessionManager&) { fire(); }, Qt::DirectConnection);
    }
    // Told to go by the session manager, Qt quits its event loop; the program has not ended
    // yet at that point, so the same end runs.
    if (auto* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, &context_, [this] { fire(); });
    }
}

SessionEndWatcher::~SessionEndWatcher() {
    if (read_fd_ >= 0) {
        for (std::size_t i = 0; i < watched_signals.size(); ++i) {
            ::sigaction(watched_signals[i], &previous_actions[i], nullptr);
        }
        ::sigaction(SIGPIPE, &previous_pipe_action, nullptr);
        notifier_.reset();
        const int write_fd = signal_write_fd;
        signal_write_fd = -1;
        ::close(write_fd);
        ::close(read_fd_);
    }
}

void SessionEndWatcher::fire() {
    // One at a time: a further signal while the end runs (its save, a message box of it)
    // adds nothing, so no burst of signals cuts the save short.
    if (running_ || !on_end_) {
        return;
    }
    running_ = true;
    on_end_();
    running_ = false;
}

}  // namespace tarnlow::qt
