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
        std::fprintf(stderr, "tarnlow: %s\n", error.what());
        return 1;
    }
    try {
        return tarnlow::run_program(*platform);
    } catch (const std::exception& error) {
        platform.reset();  // the terminal back first, so the message can be read
        std::fprintf(stderr, "tarnlow: %s\n", error.what());
        return 1;
    }
}

}  // namespace tarnlow::tty
