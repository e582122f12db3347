// The Windows program's entry. The program takes no command line.
#include <windows.h>

#include "platform/win32/win32_platform.h"
#include "windows/application.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
    tarnlow::win32::Win32Platform platform(instance);
    return tarnlow::run_program(platform);
}
