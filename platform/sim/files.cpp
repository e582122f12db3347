// The settings file on the headless platform: the scenario's directory is real, so the file is
// read, held and written for real, by the POSIX code the Linux programs use.
#include "platform/posix/atomic_file.h"
#include "platform/posix/settings_files.h"
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

std::string SimPlatform::replace_file(const std::string& name, std::string_view contents) {
    // The scenario's directory is real, so the file is written for real.
    return posix::replace_file(name, contents);
}

platform::FileRead SimPlatform::read_file(const std::string& name, std::size_t limit) {
    return posix::read_file(name, limit);
}

platform::SetAside SimPlatform::set_file_aside(const std::string& name, const std::string& aside) {
    return posix::set_file_aside(name, aside);
}

bool SimPlatform::hold_file(const std::string& name) {
    return settings_hold_.hold(name);
}

}  // namespace tarnlow::sim
