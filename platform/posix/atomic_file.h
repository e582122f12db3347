// The settings file's durable replace on POSIX systems.
#pragma once

#include <string>
#include <string_view>

namespace tarnlow::posix {

// Writes `contents` to a temporary file beside `name`, flushes it to the disk, renames it over
// `name` and flushes the directory, so a crash at any instant leaves the old file or the new
// one. Returns an empty string on success, or what failed, in words for the user.
std::string replace_file(const std::string& name, std::string_view contents);

}  // namespace tarnlow::posix
