// The settings file on the Qt platform: the POSIX reading, hold and durable replace.
#include "platform/posix/atomic_file.h"
#include "platform/posix/settings_files.h"
#include "platform/qt/qt_platform.h"

namespace tarnlow::qt {

std::string QtPlatform::replace_file(const std::string& name, std::string_view contents) {
    return posix::replace_file(name, contents);
}

platform::FileRead QtPlatform::read_file(const std::string& name, std::size_t limit) {
    return posix::read_file(name, limit);
}

platform::SetAside QtPlatform::set_file_aside(const std::string& name, const std::string& aside) {
    return posix::set_file_aside(name, aside);
}

bool QtPlatform::hold_file(const std::string& name) {
    return settings_hold_.hold(name);
}

}  // namespace tarnlow::qt
