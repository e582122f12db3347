// The program's pictures on the Qt platform.
#pragma once

#include <QIcon>

#include "platform/platform.h"

namespace tarnlow::qt {

// The picture for `icon`: the PNGs built into the program where the build had them, otherwise
// one drawn here, so the program always has its icons.
QIcon make_icon(platform::IconId icon);

}  // namespace tarnlow::qt
