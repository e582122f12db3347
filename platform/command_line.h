// The program's command line, read the same way by the Linux and the Windows entry: no
// argument runs the program; `--help` (`-h`, and on Windows `/?`) asks for the usage,
// `--version` for the version; anything else is not taken. Each entry says what it was asked in
// its platform's way (standard output or standard error, a message box on Windows) and ends
// before any window, terminal screen or file is touched.
#pragma once

#include <string_view>

namespace tarnlow::platform {

enum class CommandLineRequest { run, help, version, unknown };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::run;
    std::string_view unknown_argument;  // the first argument not taken, for `unknown`
};

// argv[1] .. argv[argc - 1]. An argument not taken wins over a help or version request, so a
// mistyped command line is always told; of help and version, help wins.
inline CommandLine read_command_line(int argc, const char* const* argv, bool windows_switches) {
    CommandLine line;
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--help" || argument == "-h" || (windows_switches && argument == "/?")) {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            line.request = CommandLineRequest::unknown;
            line.unknown_argument = argument;
            return line;
        }
    }
    line.request = help      ? CommandLineRequest::help
                   : version ? CommandLineRequest::version
                             : CommandLineRequest::run;
    return line;
}

}  // namespace tarnlow::platform
