// Where the settings file really lives: the end of the chain of symbolic links at its name.
#pragma once

#include <string>

namespace tarnlow::posix {

struct FileTarget {
    std::string directory;  // "." for the current directory
    std::string base;       // the file's own name in that directory
    std::string shown;      // how messages name it: "tarnlow.ini", or the link's target
    int error = 0;          // non-zero: the chain could not be followed (errno)
};

// Follows the symbolic links at `name`, so that a linked settings file is written where the
// link points. A link planted by another user in a shared sticky directory (such as /tmp) is
// not followed, as the kernel itself refuses to open one there (EACCES).
FileTarget file_target(const std::string& name);

}  // namespace tarnlow::posix
