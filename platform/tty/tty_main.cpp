#include "platform/tty/tty_main.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "platform/tty/tty_platform.h"
#include "windows/application.h"

namespace tarnlow::tty {

int run_program() {
    std::unique_ptr<TtyPlatform> platform;
    try {
        platform = std::make_unique<TtyPlatform>();
    } catch (const std::exception& error) {
        // The terminal could not be started: there is no program yet to end.
        std::fprintf(stderr, "tarnlow: %s\n", error.what());
        return 1;
    }
    // From here a failure is the program's: run_program tells it through the platform.
    return tarnlow::run_program(*platform);
}

}  // namespace tarnlow::tty
