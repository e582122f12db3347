// The Windows program's entry. The program takes no command line.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "platform/win32/win32_platform.h"
#include "windows/application.h"

// The runtime's default handler for an uncaught exception prints its demangled type name to
// standard error, which a GUI program does not have; replacing it keeps the demangler (about
// 46 KB) out of the static program, and tells the user instead.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    MessageBoxA(nullptr, "Tarnlow met an unexpected error and has to stop.", "Tarnlow",
                MB_ICONERROR | MB_OK | MB_TASKMODAL);
    std::abort();
}
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
    // The manifest asks for version 6 of the common controls; loading them here gives the
    // standard controls their current look on every system that has it.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    tarnlow::win32::Win32Platform platform(instance);
    return tarnlow::run_program(platform);
}
