// What the main loop's last poll of its descriptors found, noted by the poll function GLib's
// main context calls, so that the yield knows without a look of its own whether anything
// came in. Installed only while Qt's loop runs on GLib's default context.
#pragma once

#include <pthread.h>

struct _GMainContext;
struct _GPollFD;

namespace tarnlow::qt {

class PollWatch {
  public:
    PollWatch();
    ~PollWatch();
    PollWatch(const PollWatch&) = delete;
    PollWatch& operator=(const PollWatch&) = delete;

    // Inside a pass of the main loop, whether that pass's poll waited and ended at its
    // timeout with no descriptor ready: then only timers woke it, and no display event nor
    // other thread's wake-up was waiting. Once per poll: asked again, it says no.
    bool take_woken_by_timeout_alone();

    using PollFunction = int (*)(_GPollFD* fds, unsigned count, int timeout);

  private:
    friend int poll_and_note(_GPollFD* fds, unsigned count, int timeout);

    _GMainContext* context_ = nullptr;
    PollFunction previous_ = nullptr;
    bool timeout_alone_ = false;
    pthread_t poll_thread_{};  // the thread whose poll wrote the note
};

}  // namespace tarnlow::qt
