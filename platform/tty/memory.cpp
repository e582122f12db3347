// The memory status on Linux: total and free swap, shared with the desktop platform.
#include "platform/linux/swap_meter.h"
#include "platform/tty/tty_platform.h"

namespace tarnlow::tty {

platform::MemoryStatus TtyPlatform::memory_status() {
    return linux_system::read_swap_status();
}

}  // namespace tarnlow::tty
