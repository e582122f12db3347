#include "platform/posix/settings_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/file_target.h"

namespace tarnlow::posix {

using platform::FileRead;

namespace {

FileRead unreadable(const std::string& name, int error) {
    return {FileRead::Result::unreadable,
            {},
            name + " could not be read: " + std::strerror(error) + "."};
}

FileRead unavailable(const std::string& name, int error) {
    return {FileRead::Result::unavailable,
            {},
            name + " cannot be read now: " + std::strerror(error) + "."};
}

// Only a missing permission proves that the file cannot be read; any other failure (no
// descriptor or memory left, an input/output error, an interrupted call, a stale handle of a
// network file system) may pass, and the file may well hold the records.
FileRead failed_read(const std::string& name, int error) {
    return error == EACCES || error == EPERM ? unreadable(name, error) : unavailable(name, error);
}

FileRead not_regular(const std::string& name) {
    return {FileRead::Result::not_regular, {}, name + " is not a regular file."};
}

FileRead foreign_link(const std::string& name) {
    return {FileRead::Result::not_regular,
            {},
            name + " is a symbolic link that belongs to another user."};
}

FileRead too_large(const std::string& name, std::size_t limit) {
    return {FileRead::Result::unreadable,
            {},
            name + " is larger than a settings file can be (" + std::to_string(limit) + " bytes)."};
}

// Tries left to open a file whose name was swapped for a link between the look at the name
// and the open.
constexpr int open_tries = 3;

// A save killed midway leaves its temporary file ("tarnlow.ini.new-" and twelve hex digits).
// Once the file is held no save of another instance can be under way, so what is left of
// this user's earlier saves goes; anything else (another user's file, a link) stays.
void remove_leftovers(int directory, const std::string& base) {
    const std::string prefix = base + ".new-";
    DIR* listing = ::fdopendir(::dup(directory));
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 12 || !name.starts_with(prefix) ||
            name.find_first_not_of("0123456789abcdef", prefix.size()) != std::string::npos) {
            continue;
        }
        struct stat status {};
        if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
            ::unlinkat(directory, name.c_str(), 0);
        }
    }
    ::closedir(listing);
}

}  // namespace

FileRead read_file(const std::string& name, std::size_t limit) {
    FileDescriptor file;
    for (int attempt = 0; attempt < open_tries && !file.valid(); ++attempt) {
        const FileTarget target = file_target(name);
        if (target.foreign_link) {
            return foreign_link(name);
        }
        if (target.error == ELOOP || target.error == ENAMETOOLONG || target.error == EISDIR ||
            target.error == ENOTDIR) {
            return not_regular(name);  // a chain of links that never ends, or to a directory
        }
        if (target.error == ENOENT) {
            return {};  // a link into a directory that is not there: a first run
        }
        if (target.error != 0) {
            return failed_read(name, target.error);
        }
        // O_NONBLOCK: opening a pipe with no writer, or a device, returns at once.
        // O_NOFOLLOW: a link put at the name since it was looked at is not opened (ELOOP), and
        // the name is followed again.
        file.reset(::openat(target.directory.get(), target.base.c_str(),
                            O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        if (file.valid()) {
            break;
        }
        const int error = errno;
        if (error == ENOENT) {
            return {};  // no file, or a link to nothing: a first run
        }
        if (error == ELOOP) {
            continue;
        }
        struct stat status {};
        if (::fstatat(target.directory.get(), target.base.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
                0 &&
            !S_ISREG(status.st_mode)) {
            return not_regular(name);  // a socket (ENXIO), or no access to a directory
        }
        return failed_read(name, error);
    }
    if (!file.valid()) {
        return unavailable(name, ELOOP);  // swapped for a link at every try
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return unavailable(name, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return not_regular(name);
    }
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > limit) {
        return too_large(name, limit);
    }
    FileRead read{FileRead::Result::read, {}, {}};
    // Room for the size seen and a byte more, which tells a file that grew while it was read;
    // grown as it fills up to the limit and that byte (not the limit at once: a megabyte
    // cleared for a file of 60 bytes is most of what the start-up's read costs).
    read.contents.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t have = 0;
    while (have < limit + 1) {
        if (have == read.contents.size()) {
            read.contents.resize(std::min(limit + 1, have * 2));
        }
        const ssize_t count =
            ::read(file.get(), read.contents.data() + have, read.contents.size() - have);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed_read(name, errno);
        }
        if (count == 0) {
            break;
        }
        have += static_cast<std::size_t>(count);
    }
    if (have > limit) {
        return too_large(name, limit);  // it grew while it was read
    }
    read.contents.resize(have);
    return read;
}

platform::SetAside set_file_aside(const std::string& name, const std::string& aside) {
    int error = 0;
    for (int number = 0; number < 100; ++number) {
        const std::string candidate = number == 0 ? aside : aside + "." + std::to_string(number);
        // Never over an existing name; where the file system cannot promise that in one step,
        // a hard link (which fails on an existing name) and then the old name's removal.
        if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) ==
            0) {
            return {candidate, {}};
        }
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            if (::link(name.c_str(), candidate.c_str()) == 0) {
                if (::unlink(name.c_str()) == 0) {
                    return {candidate, {}};
                }
                error = errno;
                ::unlink(candidate.c_str());
                break;
            }
            error = errno;
        }
        if (error != EEXIST) {
            break;
        }
    }
    return {{}, "It could not be renamed to " + aside + ": " + std::strerror(error) + "."};
}

bool FileHold::hold(const std::string& name) {
    if (directory_.valid()) {
        return true;
    }
    FileTarget target = file_target(name);
    // The lock is taken where the file is written: the directory of a linked file's target.
    // A link to something that is never written (a device such as /dev/zero), or one that is
    // not followed, locks the current directory, or instances in unrelated directories would
    // lock each other out through /dev.
    struct stat status {};
    const bool writes_target =
        target.error == 0 && (::fstatat(target.directory.get(), target.base.c_str(), &status,
                                        AT_SYMLINK_NOFOLLOW) != 0 ||
                              S_ISREG(status.st_mode));
    if (writes_target) {
        directory_ = std::move(target.directory);
    } else {
        directory_.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!directory_.valid()) {
        return true;  // nothing to lock with; the program runs as before
    }
    if (::flock(directory_.get(), LOCK_EX | LOCK_NB) != 0) {
        const bool held_elsewhere = errno == EWOULDBLOCK;
        directory_.reset();
        return !held_elsewhere;
    }
    remove_leftovers(directory_.get(), writes_target ? target.base : name);
    return true;
}

}  // namespace tarnlow::posix
