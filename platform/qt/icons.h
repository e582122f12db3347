// The program's pictures on the Qt platform.
#pragma once

#include <QIcon>

#include "platform/platform.h"

namespace tarnlow::qt {

// The picture for `icon`, at each size the build drew it (PNGs compiled into the program).
QIcon make_icon(platform::IconId icon);

}  // namespace tarnlow::qt
