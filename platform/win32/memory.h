// The page-file figures of the system's memory status.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace tarnlow::win32 {

class MemoryMeter {
  public:
    platform::MemoryStatus read() const;
};

}  // namespace tarnlow::win32
