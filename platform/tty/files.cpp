// The settings file on the terminal platform: the POSIX reading, hold and durable replace.
#include "platform/tty/tty_platform.h"

#include "platform/posix/atomic_file.h"
#include "platform/posix/settings_files.h"

namespace tarnlow::tty {

std::string TtyPlatform::replace_file(const std::string& name, std::string_view contents) {
    return posix::replace_file(name, contents);
}

platform::FileRead TtyPlatform::read_file(const std::string& name, std::size_t limit) {
    return posix::read_file(name, limit);
}

platform::SetAside TtyPlatform::set_file_aside(const std::string& name, const std::string& aside) {
    return posix::set_file_aside(name, aside);
}

bool TtyPlatform::hold_file(const std::string& name) {
    return settings_hold_.hold(name);
}

}  // namespace tarnlow::tty
