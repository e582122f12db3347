// Where the settings file really lives: the end of the chain of symbolic links at its name,
// followed only through links that belong to the user running the program or to root.
#pragma once

#include <string>

#include "platform/posix/file_descriptor.h"

namespace tarnlow::posix {

struct FileTarget {
    FileDescriptor directory;  // the directory that holds the file, opened
    std::string base;          // the file's own name in that directory
    std::string shown;         // how messages name it: "tarnlow.ini", or the link's target
    int error = 0;             // non-zero: the chain could not be followed (errno)
    // The chain holds a link of another user: nothing is read or written through it.
    bool foreign_link = false;
};

// Follows the symbolic links at `name`, so that a linked settings file is read and written
// where the link points. Each link is looked at through a descriptor of its own (opened
// without following it), so its owner and its text come from the same link even when the name
// is swapped meanwhile; a link that belongs to neither this user nor root is not followed,
// whoever may write the directory it is in.
FileTarget file_target(const std::string& name);

}  // namespace tarnlow::posix
