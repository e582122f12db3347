#include "platform/linux/swap_meter.h"

#include <sys/sysinfo.h>

namespace tarnlow::linux_system {

platform::MemoryStatus read_swap_status() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        platform::MemoryStatus failed;
        failed.failed = true;
        return failed;
    }
    // The kernel reports in units of mem_unit bytes (1 on most systems).
    const auto unit = static_cast<std::uint64_t>(info.mem_unit == 0 ? 1 : info.mem_unit);
    return {static_cast<std::uint64_t>(info.totalswap) * unit,
            static_cast<std::uint64_t>(info.freeswap) * unit};
}

}  // namespace tarnlow::linux_system
