// The Windows program's entry. Its command line: nothing runs the program; `/?`, `-h` and
// `--help` show the usage, `--version` the version, in a message box (a GUI program has no
// console to print to); any other argument is refused the same way, with exit code 2.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "platform/command_line.h"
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

namespace {

constexpr const char* usage_text =
    "Usage: tarnlow.exe [/? | --help | --version]\n"
    "\n"
    "Tarnlow watches how much of the page file is in use: the current use in Mb, the "
    "smallest and largest use since it started, and the all-time records.\n"
    "\n"
    "The records and options are kept in tarnlow.ini, in the folder Tarnlow is started in: "
    "started from Explorer, the folder of tarnlow.exe; a shortcut's Start in field chooses "
    "another.\n"
    "\n"
    "README.txt, beside the program, describes the window and its keys.";

// Answers a command line that does not run the program; the process exit code.
int answer(const tarnlow::platform::CommandLine& line) {
    using tarnlow::platform::CommandLineRequest;
    if (line.request == CommandLineRequest::unknown) {
        // The argument is one of argv's, so it ends at its NUL; user32's formatter keeps the C
        // runtime's printf out of the static program.
        char text[400];
        wsprintfA(text, "Unknown argument '%.300s'.\n\ntarnlow.exe /? shows the usage.",
                  line.unknown_argument.data());
        MessageBoxA(nullptr, text, "Tarnlow", MB_ICONERROR | MB_OK);
        return tarnlow::platform::exit_usage;
    }
    MessageBoxA(nullptr,
                line.request == CommandLineRequest::help ? usage_text : "tarnlow " TARNLOW_VERSION,
                "Tarnlow", MB_ICONINFORMATION | MB_OK);
    return tarnlow::platform::exit_normal;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
    // The C runtime splits the command line by the usual Windows rules into __argc/__argv.
    const tarnlow::platform::CommandLine line =
        tarnlow::platform::read_command_line(__argc, __argv, true);
    if (line.request != tarnlow::platform::CommandLineRequest::run) {
        return answer(line);
    }
    // The manifest asks for version 6 of the common controls; loading them here gives the
    // standard controls their current look on every system that has it.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    tarnlow::win32::Win32Platform platform(instance);
    return tarnlow::run_program(platform);
}
