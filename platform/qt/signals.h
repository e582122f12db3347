// The end of the session reaching the Qt event loop: SIGTERM, SIGINT and SIGHUP through a
// self-pipe, and the session manager's logout through Qt.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace tarnlow::qt {

// While it lives, the three signals and the session's end call `on_end` from the event loop. Qt
// does nothing on a signal by itself: the process would die without saving.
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

}  // namespace tarnlow::qt
