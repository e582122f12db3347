// The simulated system: its screen and the settings file's durable write.
#include "platform/posix/atomic_file.h"
#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

platform::ScreenMetrics SimPlatform::screen() {
    return {screen_width_pixels * twips_per_pixel, screen_height_pixels * twips_per_pixel,
            twips_per_pixel, twips_per_pixel};
}

std::string SimPlatform::replace_file(const std::string& name, std::string_view contents) {
    // The scenario's directory is real, so the file is written for real.
    return posix::replace_file(name, contents);
}

}  // namespace tarnlow::sim
