// The page-file figures of the system's memory status.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace tarnlow::win32 {

class MemoryMeter {
  public:
    MemoryMeter();
    platform::MemoryStatus read() const;

  private:
    using MemoryStatusEx = BOOL(WINAPI*)(LPMEMORYSTATUSEX);
    MemoryStatusEx memory_status_ex_ = nullptr;
};

}  // namespace tarnlow::win32
