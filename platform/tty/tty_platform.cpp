// The terminal platform's own: its making and ending.
#include "platform/tty/tty_platform.h"

namespace tarnlow::tty {

TtyPlatform::TtyPlatform() = default;

TtyPlatform::~TtyPlatform() = default;

}  // namespace tarnlow::tty
