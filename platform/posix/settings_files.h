// Reading the settings file, setting an unreadable one aside, and holding it for one process:
// the POSIX side of the platforms' file calls.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"

namespace tarnlow::posix {

// Opens without blocking (a pipe or a device never holds the start up), reads only a regular
// file and at most `limit` bytes of it.
platform::FileRead read_file(const std::string& name, std::size_t limit);

// Renames `name` to `aside`, or `aside.1` ... `aside.99`, never over anything that exists.
platform::SetAside set_file_aside(const std::string& name, const std::string& aside);

// An advisory lock (flock) on the directory that holds the settings file, taken without
// waiting. It dies with the process, however it ends, so a crash never leaves it behind. Once
// it is held, the temporary files that killed saves left beside the file are removed.
class FileHold {
  public:
    // False when another process holds it; true when it is now held, or when the directory
    // cannot be locked at all (no read access to it, a file system without locks).
    bool hold(const std::string& name);

  private:
    FileDescriptor directory_;
};

}  // namespace tarnlow::posix
