// The simulated memory status: the figures the scenario sets, as they are (available above
// total too, which the program does not take as a sample).
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

platform::MemoryStatus SimPlatform::memory_status() {
    return memory_;
}

void SimPlatform::set_memory_status(platform::MemoryStatus status) {
    memory_ = status;
}

}  // namespace tarnlow::sim
