#include "platform/posix/file_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tarnlow::posix {
namespace {

constexpr int max_links = 40;  // as the kernel's own limit on a path's links

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileTarget failed(const std::string& name, int error) {
    FileTarget target;
    target.base = name;
    target.shown = name;
    target.error = error;
    return target;
}

}  // namespace

FileTarget file_target(const std::string& name) {
    // `directory` is where `path`'s directory part is looked up: the current directory at
    // first, then the directory of the link just read (a relative link points from there).
    FileDescriptor directory(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) {
        return failed(name, errno);
    }
    std::string path = name;   // the part still to follow, relative to `directory`
    std::string shown = name;  // the same, as the user would name it
    for (int step = 0; step <= max_links; ++step) {
        const std::string base = base_of(path);
        if (base.empty() || base == "." || base == "..") {
            return failed(shown, EISDIR);
        }
        if (const std::string parent = directory_of(path); parent != ".") {
            FileDescriptor opened(
                ::openat(directory.get(), parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!opened.valid()) {
                return failed(shown, errno);
            }
            directory = std::move(opened);
        }
        // O_PATH | O_NOFOLLOW opens the link itself: its owner and its text are then read from
        // this one object, never from whatever the name holds a moment later.
        const FileDescriptor entry(
            ::openat(directory.get(), base.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!entry.valid() || ::fstat(entry.get(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            if (!entry.valid() && errno != ENOENT) {
                return failed(shown, errno);
            }
            // Missing or no link: this is where the file is (or will be) written.
            FileTarget target;
            target.directory = std::move(directory);
            target.base = base;
            target.shown = shown;
            return target;
        }
        if (status.st_uid != ::geteuid() && status.st_uid != 0) {
            FileTarget target = failed(shown, EPERM);
            target.foreign_link = true;
            return target;
        }
        std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                               1);
        const ssize_t length = ::readlinkat(entry.get(), "", text.data(), text.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) {
            return failed(shown, length < 0 ? errno : ENAMETOOLONG);
        }
        path.assign(text.data(), static_cast<std::size_t>(length));
        const std::string shown_directory = directory_of(shown);
        shown = path.front() == '/' || shown_directory == "." ? path : shown_directory + "/" + path;
    }
    return failed(name, ELOOP);
}

}  // namespace tarnlow::posix
