// Signals the program answers. SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU and SIGPWR ask the
// session to end and SIGWINCH says the terminal changed size: the handlers only write a byte to
// a self-pipe, which the event loop polls beside the keyboard, so the answer runs as an ordinary
// event on the one thread. No stop request ends the process from the handler: the save at the
// end is never cut short (a closed terminal sends two hangups, one from the shell and one from
// the kernel). SIGPIPE is ignored, so a write to a closed pipe fails instead of ending the
// program. Fatal signals (a crash, an abort) restore the terminal before the process dies of
// them as it would have.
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

  private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    struct sigaction previous_[13] = {};
};

}  // namespace tarnlow::tty
