// Swap in use on Linux, as the page-file figures of the memory status.
#pragma once

#include "platform/platform.h"

namespace tarnlow::linux_system {

// Total and free swap in bytes from one sysinfo(2) call: `free -b` shows the same figures.
// A failed call is reported as failed, never as a figure.
platform::MemoryStatus read_swap_status();

}  // namespace tarnlow::linux_system
