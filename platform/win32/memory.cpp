#include "platform/win32/memory.h"
#include "platform/win32/win32_platform.h"

namespace tarnlow::win32 {

// The extended call's figures are 64-bit: the plain call's saturate at 4 GB, and some systems
// then report a total below the available figure. Every Windows the program runs on has it.
platform::MemoryStatus MemoryMeter::read() const {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) {
        // A failed call is no sample.
        platform::MemoryStatus failed;
        failed.failed = true;
        return failed;
    }
    return {status.ullTotalPageFile, status.ullAvailPageFile};
}

platform::MemoryStatus Win32Platform::memory_status() {
    return memory_.read();
}

}  // namespace tarnlow::win32
