// The settings file's durable replace.
#pragma once

#include <string>
#include <string_view>

namespace tarnlow::win32 {

// Replaces `name` (in the current directory) with `contents` in one atomic step, flushed to
// the disk first. Returns an empty string, or what failed in words for the user.
std::string replace_file(const std::string& name, std::string_view contents);

}  // namespace tarnlow::win32
