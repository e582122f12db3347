// The terminal platform's own: its making and the one way events go up.
#include "platform/tty/tty_platform.h"

namespace tarnlow::tty {

TtyPlatform::TtyPlatform() = default;

TtyPlatform::~TtyPlatform() = default;

void TtyPlatform::set_event_sink(platform::EventSink* sink) {
    sink_ = sink;
}

void TtyPlatform::deliver(const platform::Event& event) {
    if (sink_ != nullptr) {
        sink_->on_event(event);
    }
}

}  // namespace tarnlow::tty
