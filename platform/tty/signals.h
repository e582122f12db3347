// Signals the program answers. SIGTERM, SIGINT, SIGHUP and SIGQUIT ask the session to end and
// SIGWINCH says the terminal changed size: the handlers only write a byte to a self-pipe, which the
// event loop polls beside the keyboard, so the answer runs as an ordinary event on the one thread.
// A second stop request before the first was answered ends the process at once, the terminal
// restored. Fatal signals (a crash, an abort) restore the terminal before the process
// dies of them as it would have.
#pragma once

#include <csignal>

namespace tarnlow::tty {

class SignalPipe {
  public:
    // Installs the handlers; throws std::system_error when the pipe cannot be made. Made before
    // curses starts, so curses leaves these signals to us.
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // The end to poll for reading.
    int fd() const { return read_fd_; }

    struct Arrived {
        bool end_session = false;
        bool resized = false;
    };
    // Takes what has arrived since the last call.
    Arrived drain();
    // The program has answered the stop requests so far; a later one is a first one again.
    void stops_answered();

  private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    struct sigaction previous_[10] = {};
};

}  // namespace tarnlow::tty
