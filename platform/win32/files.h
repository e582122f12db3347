// The settings file: its durable replace, its reading, and holding it for one process.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tarnlow::win32 {

// Replaces `name` (in the current directory) with `contents` in one atomic step, flushed to
// the disk first. Returns an empty string, or what failed in words for the user.
std::string replace_file(const std::string& name, std::string_view contents);

// Reads only a file on a disk, at most `limit` bytes of it.
platform::FileRead read_file(const std::string& name, std::size_t limit);

// Renames `name` to `aside`, or `aside.1` ... `aside.99`, never over an existing file.
platform::SetAside set_file_aside(const std::string& name, const std::string& aside);

// A named mutex that stands for the settings file's full path: while this process has it, a
// second instance started on the same file learns so.
class FileHold {
  public:
    FileHold() = default;
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    // False when another process holds the file; true when it is held now, or when no mutex
    // could be made at all.
    bool hold(const std::string& name);

  private:
    HANDLE mutex_ = nullptr;
};

}  // namespace tarnlow::win32
