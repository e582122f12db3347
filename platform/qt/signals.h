// The end of the session reaching the Qt event loop: SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU
// and SIGPWR through a self-pipe, and the session manager's logout through Qt; and the end Qt
// itself chooses when the display connection is lost.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <thread>

namespace tarnlow::qt {

// While it lives, the six signals and the session's end call `on_end` from the event loop, once
// while it runs however many arrive, and SIGPIPE is ignored. Qt does nothing on a signal by
// itself: the process would die without saving. SIGQUIT (what Ctrl-backslash sends in a
// terminal) is an end asked for like the others; a crash (SIGSEGV, SIGABRT) is not answered,
// since a crashed program's figures cannot be trusted.
class SessionEndWatcher {
  public:
    explicit SessionEndWatcher(std::function<void()> on_end);
    ~SessionEndWatcher();
    SessionEndWatcher(const SessionEndWatcher&) = delete;
    SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

  private:
    void fire();

    std::function<void()> on_end_;
    bool running_ = false;
    int read_fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QObject context_;
};

// When the X server or the Wayland compositor goes away, Qt prints "The X11 connection broke"
// (or the Wayland equivalent) and ends the process with std::exit from inside the event loop.
// While it lives, such an exit calls `on_exit` first, on the same thread; nothing that needs
// the display may run there. The program's own end (std::_Exit) and a return from main after
// this watcher is gone do not call it.
class DisplayLossWatcher {
  public:
    explicit DisplayLossWatcher(std::function<void()> on_exit);
    ~DisplayLossWatcher();
    DisplayLossWatcher(const DisplayLossWatcher&) = delete;
    DisplayLossWatcher& operator=(const DisplayLossWatcher&) = delete;

    void fire();
    bool on_its_thread() const { return std::this_thread::get_id() == thread_; }

  private:
    std::function<void()> on_exit_;
    std::thread::id thread_;
};

}  // namespace tarnlow::qt
