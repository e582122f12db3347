#include "platform/win32/memory.h"
#include "platform/win32/win32_platform.h"

namespace tarnlow::win32 {

// The 32-bit figures of GlobalMemoryStatus saturate at 4 GB, and some systems then report a
// total below the available figure; the extended call has 64-bit figures. It is looked up at
// run time because the oldest systems lack it, and they fall back to the plain call.
MemoryMeter::MemoryMeter() {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel != nullptr) {
        // Cast through void(*)(): GetProcAddress's type says nothing of the real signature.
        memory_status_ex_ = reinterpret_cast<MemoryStatusEx>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GlobalMemoryStatusEx")));
    }
}

platform::MemoryStatus MemoryMeter::read() const {
    if (memory_status_ex_ != nullptr) {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        if (memory_status_ex_(&status) != 0) {
            return {status.ullTotalPageFile, status.ullAvailPageFile};
        }
        // A failed call is no sample: the plain call's 32-bit figures would be a wrong one on
        // a system large enough to have the extended call.
        platform::MemoryStatus failed;
        failed.failed = true;
        return failed;
    }
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    return {status.dwTotalPageFile, status.dwAvailPageFile};
}

platform::MemoryStatus Win32Platform::memory_status() {
    return memory_.read();
}

}  // namespace tarnlow::win32
