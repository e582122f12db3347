// The memory status on the Qt platform: the kernel's swap figures, as `free -b` shows them.
#include "platform/linux/swap_meter.h"
#include "platform/qt/qt_platform.h"

namespace tarnlow::qt {

platform::MemoryStatus QtPlatform::memory_status() {
    return linux_system::read_swap_status();
}

}  // namespace tarnlow::qt
