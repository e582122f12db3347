// The headless platform's own: the one way events go up.
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

void SimPlatform::set_event_sink(platform::EventSink* sink) {
    sink_ = sink;
}

void SimPlatform::deliver(const platform::Event& event) {
    if (sink_ != nullptr && !ended_) {
        sink_->on_event(event);
    }
}

}  // namespace tarnlow::sim
