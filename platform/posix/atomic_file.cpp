#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/file_target.h"

namespace tarnlow::posix {
namespace {

constexpr int temporary_name_tries = 100;

std::string failure(const std::string& what, const std::string& name, int error) {
    return "Could not " + what + " " + name + ": " + std::strerror(error) + ".";
}

// Past a file-size limit (ulimit -f) the write fails with EFBIG instead of killing the process
// with SIGXFSZ, so the user learns why the records were not kept.
class SizeLimitSignalIgnored {
  public:
    SizeLimitSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        saved_ = ::sigaction(SIGXFSZ, &ignore, &previous_) == 0;
    }
    ~SizeLimitSignalIgnored() {
        if (saved_) {
            ::sigaction(SIGXFSZ, &previous_, nullptr);
        }
    }
    SizeLimitSignalIgnored(const SizeLimitSignalIgnored&) = delete;
    SizeLimitSignalIgnored& operator=(const SizeLimitSignalIgnored&) = delete;

  private:
    struct sigaction previous_ {};
    bool saved_ = false;
};

int write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A name no one else uses: "tarnlow.ini.new-" and twelve random hex digits.
std::string temporary_name(const std::string& base, int attempt) {
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No randomness yet (early boot): the process, the attempt and the clock still make
        // the name unlikely to be taken, and O_EXCL makes a taken one harmless.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto seed = static_cast<unsigned long>(::getpid()) * 2654435761UL +
                          static_cast<unsigned long>(attempt) * 40503UL +
                          static_cast<unsigned long>(now.tv_nsec);
        for (std::size_t i = 0; i < sizeof bytes; ++i) {
            bytes[i] = static_cast<unsigned char>(seed >> (8 * i));
        }
    }
    char hex[sizeof bytes * 2 + 1] = {};
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    }
    return base + ".new-" + hex;
}

// The existing file is replaced only when it is a regular file the user may write. A link
// swapped in since the links were followed is no regular file here; one swapped in after this
// look is replaced by the rename itself, never written through.
std::string refusal(int directory, const FileTarget& target, struct stat& old, bool& exists) {
    exists = false;
    if (::fstatat(directory, target.base.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::string() : failure("replace", target.shown, errno);
    }
    exists = true;
    if (!S_ISREG(old.st_mode)) {
        return target.shown + " is not a regular file; it was not replaced.";
    }
    // The mode bits say read-only even to root, for whom the access check always passes.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        (::faccessat(directory, target.base.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)) {
        return target.shown + " is read-only; it was not replaced.";
    }
    return {};
}

}  // namespace

std::string replace_file(const std::string& name, std::string_view contents) {
    const SizeLimitSignalIgnored size_limit;
    // Everything happens relative to the target's directory, opened once while the links were
    // followed, so a directory renamed meanwhile cannot send the parts of the save to
    // different places.
    const FileTarget target = file_target(name);
    if (target.foreign_link) {
        return target.shown +
               " is a symbolic link that belongs to another user; it was not replaced.";
    }
    if (target.error != 0) {
        return failure("replace", target.shown, target.error);
    }
    const FileDescriptor& directory = target.directory;
    struct stat old {};
    bool exists = false;
    if (std::string refused = refusal(directory.get(), target, old, exists); !refused.empty()) {
        return refused;
    }

    // O_EXCL and O_NOFOLLOW: nothing planted at the name (a link, a pipe, a file) is opened.
    std::string temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < temporary_name_tries && !file.valid(); ++attempt) {
        temporary = temporary_name(target.base, attempt);
        file.reset(::openat(directory.get(), temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                            exists ? 0600 : 0666));
        if (!file.valid() && errno != EEXIST) {
            return failure("create a temporary file beside", target.shown, errno);
        }
    }
    if (!file.valid()) {
        return failure("create a temporary file beside", target.shown, EEXIST);
    }
    const auto give_up = [&](const std::string& what, int error) {
        file.reset();
        ::unlinkat(directory.get(), temporary.c_str(), 0);
        return failure(what, target.shown, error);
    };
    if (exists && ::fchmod(file.get(), old.st_mode & 07777) != 0) {
        return give_up("keep the mode of", errno);
    }
    if (const int error = write_all(file.get(), contents); error != 0) {
        return give_up("write", error);
    }
    if (::fsync(file.get()) != 0) {
        return give_up("flush", errno);
    }
    if (!file.close()) {
        return give_up("write", errno);
    }
    if (::renameat(directory.get(), temporary.c_str(), directory.get(), target.base.c_str()) != 0) {
        return give_up("replace", errno);
    }
    // The rename itself is durable only once the directory is flushed.
    if (::fsync(directory.get()) != 0) {
        return target.shown +
               " was replaced, but its directory could not be flushed to the disk: " +
               std::strerror(errno) + ".";
    }
    return {};
}

}  // namespace tarnlow::posix
