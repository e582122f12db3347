#include "platform/posix/file_target.h"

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

// A link in a world-writable sticky directory is followed only when it belongs to this user
// or to the directory's owner: the rule of the kernel's protected_symlinks.
bool may_follow(const std::string& link, const struct stat& link_status) {
    struct stat directory {};
    if (::stat(directory_of(link).c_str(), &directory) != 0) {
        return false;
    }
    const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
    return !shared || link_status.st_uid == ::geteuid() || link_status.st_uid == directory.st_uid;
}

}  // namespace

FileTarget file_target(const std::string& name) {
    std::string path = name;
    for (int step = 0; step <= max_links; ++step) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            // Missing or no link: this is where the file is (or will be) written.
            FileTarget target{directory_of(path), base_of(path), path, 0};
            if (target.base.empty() || target.base == "." || target.base == "..") {
                target.error = EISDIR;
            }
            return target;
        }
        if (!may_follow(path, status)) {
            return {".", name, name, EACCES};
        }
        std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                               1);
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) {
            return {".", name, name, length < 0 ? errno : ENAMETOOLONG};
        }
        std::string link(text.data(), static_cast<std::size_t>(length));
        const std::string directory = directory_of(path);
        path = link.front() == '/' || directory == "." ? link : directory + "/" + link;
    }
    return {".", name, name, ELOOP};
}

}  // namespace tarnlow::posix
