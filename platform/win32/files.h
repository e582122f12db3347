// The settings file: its durable replace, its reading, and holding it for one process.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tarnlow::win32 {

// The program's texts are UTF-8; the system's paths and messages are UTF-16.
std::wstring to_wide(std::string_view text);
std::string to_utf8(std::wstring_view text);

// Replaces `name` (in the current folder) with `contents` in one atomic step, flushed to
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
    // After a failed hold: brings the holder's main window to the front when it is shown.
    void bring_holder_forward() const;

  private:
    void find_holder(const std::wstring& record_name);

    HANDLE mutex_ = nullptr;
    HANDLE record_ = nullptr;   // the holder's record, while this process holds the file
    DWORD holder_process_ = 0;  // the process that holds it, after a failed hold
};

}  // namespace tarnlow::win32
