// Kills a run of the program with SIGKILL at evenly spread instants of its settings save and
// checks, after every kill, that tarnlow.ini holds the complete old file or the complete new one.
//
// The instants are counted in machine instructions: the run is traced until it enters the call
// that creates the temporary file beside tarnlow.ini, then single-stepped through the whole
// write-and-replace (create, write, flush, close, rename, directory flush). A measuring run finds
// how many instructions the save takes; each kill run steps to its instant and kills the process
// there, so every kill is known to land inside the save, wherever the tracer's speed or the disk's
// would put it.
//
// usage: save_crash PROGRAM SCENARIO [RUNS]
// Exit 0 when every kill left a sound file, 1 when one did not, 77 when tracing is not possible.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int exit_skip = 77;
constexpr const char* settings_name = "tarnlow.ini";
constexpr const char* temporary_prefix = "tarnlow.ini.new-";

// Whether a temporary file of a save is left beside tarnlow.ini.
bool temporary_left_in(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(temporary_prefix)) {
            return true;
        }
    }
    return false;
}
const std::string old_settings = " 3.2 \r\n 48.5 \r\n 0 \r\n 1 \r\n 0 \r\n";

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "save_crash: " << what << ": " << std::strerror(errno) << '\n';
    std::exit(1);
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out) {
        fail("cannot write " + path.string());
    }
}

// A fresh working directory holding the old settings file.
void prepare(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(temporary_prefix)) {
            fs::remove(entry.path());
        }
    }
    write_file(dir / settings_name, old_settings);
}

std::string show(const std::optional<std::string>& text) {
    if (!text) {
        return "(no file)";
    }
    std::ostringstream out;
    out << '"';
    for (const char c : *text) {
        if (c == '\r') {
            out << "\\r";
        } else if (c == '\n') {
            out << "\\n";
        } else if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else {
            out << c;
        }
    }
    out << '"';
    return out.str();
}

// Starts PROGRAM SCENARIO in `dir`, its output thrown away; traced from its first instruction
// when `traced`.
pid_t start(const std::string& program, const std::string& scenario, const fs::path& dir,
            bool traced) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::chdir(dir.c_str()) != 0) {
            std::_Exit(126);
        }
        if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            std::_Exit(125);
        }
        ::execl(program.c_str(), program.c_str(), scenario.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    return status;
}

struct user_regs_struct registers(pid_t pid) {
    struct user_regs_struct regs {};
    if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) {
        fail("PTRACE_GETREGS");
    }
    return regs;
}

// The NUL-terminated string at `address` in the traced process.
std::string peek_string(pid_t pid, std::uint64_t address) {
    std::string text;
    for (;;) {
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKDATA, pid, address + text.size(), nullptr);
        if (errno != 0) {
            return text;
        }
        char bytes[sizeof word];
        std::memcpy(bytes, &word, sizeof word);
        for (const char c : bytes) {
            if (c == '\0' || text.size() > 4096) {
                return text;
            }
            text += c;
        }
    }
}

// Whether the run stopped at its save, ended before it, or could not be traced at all.
enum class Reached { save, no_save, untraceable };

// Runs the traced child up to the entry of the save's first call: the first open for writing of
// tarnlow.ini or of a file beside it named after it (tarnlow.ini.new-...).
Reached run_to_save(pid_t pid) {
    int status = wait_for(pid);  // the stop at exec
    if (!WIFSTOPPED(status)) {
        return WIFEXITED(status) && WEXITSTATUS(status) == 125 ? Reached::untraceable
                                                               : Reached::no_save;
    }
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        fail("PTRACE_SETOPTIONS");
    }
    bool entering = true;
    int pass_signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, pass_signal) != 0) {
            fail("PTRACE_SYSCALL");
        }
        pass_signal = 0;
        status = wait_for(pid);
        if (!WIFSTOPPED(status)) {
            return Reached::no_save;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass_signal = WSTOPSIG(status);  // a signal for the child: deliver it
            continue;
        }
        if (entering) {
            const auto regs = registers(pid);
            const bool at = regs.orig_rax == SYS_openat;
            if (at || regs.orig_rax == SYS_open) {
                const auto flags = at ? regs.rdx : regs.rsi;
                const std::string name =
                    fs::path(peek_string(pid, at ? regs.rsi : regs.rdi)).filename();
                if ((flags & (O_WRONLY | O_RDWR)) != 0 && name.starts_with(settings_name)) {
                    return Reached::save;
                }
            }
        }
        entering = !entering;
    }
}

std::string syscall_name(std::uint64_t number) {
    static const std::map<std::uint64_t, std::string> names = {
        {SYS_openat, "create"},        {SYS_write, "write"},     {SYS_fsync, "flush"},
        {SYS_close, "close"},          {SYS_rename, "rename"},   {SYS_renameat, "rename"},
        {SYS_renameat2, "rename"},     {SYS_fdatasync, "flush"}, {SYS_unlink, "unlink"},
        {SYS_fchmod, "keep the mode"},
    };
    const auto found = names.find(number);
    return found != names.end() ? found->second : "syscall " + std::to_string(number);
}

// One step of the save: the system call it completed, if any, and after how many instructions.
struct Landmark {
    std::string call;
    std::uint64_t instant = 0;
};

// Single-steps a child stopped at the save's start. With `kill_at`, kills it after that many
// instructions; without, steps to the end of the save (the first close after the rename, the
// directory's) and returns what it passed.
std::vector<Landmark> step_save(pid_t pid, std::optional<std::uint64_t> kill_at) {
    std::vector<Landmark> landmarks;
    // At the entry stop the create call is under way: the first step completes it.
    constexpr std::uint64_t no_call = ~std::uint64_t{0};
    std::uint64_t pending = registers(pid).orig_rax;
    bool renamed = false;
    for (std::uint64_t instant = 0;; ++instant) {
        if (kill_at && instant == *kill_at) {
            ::kill(pid, SIGKILL);
            wait_for(pid);
            return landmarks;
        }
        if (!kill_at && instant > 0) {
            const auto regs = registers(pid);
            errno = 0;
            const long word = ::ptrace(PTRACE_PEEKTEXT, pid, regs.rip, nullptr);
            if (errno == 0 && (static_cast<unsigned long>(word) & 0xffff) == 0x050f) {
                pending = regs.rax;  // the next step runs this system call
            }
        }
        if (::ptrace(PTRACE_SINGLESTEP, pid, nullptr, nullptr) != 0) {
            fail("PTRACE_SINGLESTEP");
        }
        const int status = wait_for(pid);
        if (!WIFSTOPPED(status)) {
            return landmarks;  // ended before the instant: the caller sees it in the outcome
        }
        if (pending != no_call) {
            std::string call = syscall_name(pending);
            if (renamed) {
                call = (call == "create" ? "open" : call) + " directory";
            }
            landmarks.push_back({call, instant + 1});
            pending = no_call;
            if (!kill_at && call == "rename") {
                renamed = true;
            } else if (!kill_at && call == "close directory") {
                return landmarks;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: save_crash PROGRAM SCENARIO [RUNS]\n";
        return 2;
    }
#if !defined(__x86_64__)
    std::cout << "save_crash: SKIPPED, the instruction tracer knows only x86-64\n";
    return exit_skip;
#endif
    alarm(240);  // a bound on the whole test, whatever goes wrong
    const std::string program = fs::absolute(argv[1]);
    const std::string scenario = fs::absolute(argv[2]);
    const std::uint64_t runs = argc == 4 ? std::stoull(argv[3]) : 240;

    char pattern[] = "/tmp/tarnlow-save-crash-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        fail("mkdtemp");
    }
    const fs::path dir = pattern;
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{dir};

    // The file a run that is left alone writes.
    prepare(dir);
    const int plain = wait_for(start(program, scenario, dir, false));
    const auto new_settings = read_file(dir / settings_name);
    if (!WIFEXITED(plain) || WEXITSTATUS(plain) != 0 || !new_settings ||
        *new_settings == old_settings || temporary_left_in(dir)) {
        std::cerr << "save_crash: the run without a kill did not end with a new settings file ("
                  << show(new_settings) << ")\n";
        return 1;
    }

    // The measuring run: how many instructions from the create call to the directory's close.
    prepare(dir);
    pid_t pid = start(program, scenario, dir, true);
    const Reached reached = run_to_save(pid);
    if (reached == Reached::untraceable) {
        std::cout << "save_crash: SKIPPED, the program cannot be traced here (ptrace refused)\n";
        return exit_skip;
    }
    if (reached == Reached::no_save) {
        std::cerr << "save_crash: the traced run never opened tarnlow.ini for writing\n";
        return 1;
    }
    std::vector<Landmark> landmarks = step_save(pid, std::nullopt);
    ::kill(pid, SIGKILL);
    int ignored = 0;
    ::waitpid(pid, &ignored, 0);  // already reaped when the run ended during the stepping
    if (landmarks.empty() || landmarks.back().call != "close directory") {
        // Not a replace by rename: take the save to end at its first close, and let the kills
        // show what such a save leaves.
        const auto close = std::find_if(landmarks.begin(), landmarks.end(),
                                        [](const Landmark& l) { return l.call == "close"; });
        if (close == landmarks.end()) {
            std::cerr << "save_crash: the traced save never closed its file\n";
            return 1;
        }
        landmarks.erase(close + 1, landmarks.end());
        std::cout << "save_crash: the save renames no finished file over tarnlow.ini\n";
    }
    const std::uint64_t length = landmarks.back().instant;
    std::cout << "save_crash: old file " << show(old_settings) << ", new file "
              << show(new_settings) << "\n";
    std::cout << "save_crash: the save runs " << length
              << " instructions; system calls done at instruction:";
    for (const Landmark& landmark : landmarks) {
        std::cout << ' ' << landmark.call << '@' << landmark.instant;
    }
    std::cout << '\n';

    // The kill runs. The save is cut into its stretches, each ending with one system call done;
    // every stretch gets the same share of the kills, spread evenly over its instructions (or
    // one at each of them when it is shorter), and one more kill lands after the last call.
    struct Stretch {
        std::string until;
        std::uint64_t first = 0, end = 0;  // instants first .. end - 1
        std::uint64_t kills = 0, old_count = 0, new_count = 0, temporary_left = 0;
    };
    std::vector<Stretch> stretches;
    std::uint64_t previous = 0;
    for (const Landmark& landmark : landmarks) {
        stretches.push_back({landmark.call, previous, landmark.instant});
        previous = landmark.instant;
    }
    stretches.push_back({"(all done)", length, length + 1});
    const auto kills_with = [&stretches](std::uint64_t share) {
        std::uint64_t total = 1;
        for (std::size_t i = 0; i + 1 < stretches.size(); ++i) {
            total += std::min(share, stretches[i].end - stretches[i].first);
        }
        return total;
    };
    std::uint64_t share = 1;
    while (kills_with(share) < runs && kills_with(share) < kills_with(share + length)) {
        ++share;
    }
    std::uint64_t tried = 0, unsound = 0;
    for (Stretch& stretch : stretches) {
        const std::uint64_t span = stretch.end - stretch.first;
        const std::uint64_t kills = stretch.until == "(all done)" ? 1 : std::min(share, span);
        for (std::uint64_t k = 0; k < kills; ++k) {
            const std::uint64_t instant = stretch.first + k * span / kills;
            prepare(dir);
            pid = start(program, scenario, dir, true);
            if (run_to_save(pid) != Reached::save) {
                std::cerr << "save_crash: a run never reached its save\n";
                return 1;
            }
            step_save(pid, instant);
            ++tried;
            ++stretch.kills;
            const auto found = read_file(dir / settings_name);
            stretch.temporary_left += temporary_left_in(dir) ? 1 : 0;
            if (found == old_settings) {
                ++stretch.old_count;
            } else if (found == new_settings) {
                ++stretch.new_count;
            } else {
                ++unsound;
                std::cout << "save_crash: kill at instruction " << instant << " left tarnlow.ini "
                          << show(found) << '\n';
            }
        }
    }
    std::uint64_t old_count = 0, new_count = 0, temporary_left = 0;
    std::cout
        << "save_crash: kills by stretch of the save (instructions; the call that ends it):\n";
    for (const Stretch& stretch : stretches) {
        std::cout << "  " << stretch.first << ".." << stretch.end - 1 << " until " << stretch.until
                  << ": " << stretch.kills << " kills, old file " << stretch.old_count
                  << ", new file " << stretch.new_count << ", a temporary file left "
                  << stretch.temporary_left << '\n';
        old_count += stretch.old_count;
        new_count += stretch.new_count;
        temporary_left += stretch.temporary_left;
    }
    std::cout << "save_crash: tried " << tried << " kills with SIGKILL inside the save; survived: "
              << "old five lines " << old_count << ", new five lines " << new_count
              << ", anything else " << unsound << "; a temporary file left behind "
              << temporary_left << " times\n";

    // A leftover temporary file does no harm: the next run removes it when it takes the file.
    // Kill once halfway through the save, then let a run finish from there.
    prepare(dir);
    pid = start(program, scenario, dir, true);
    if (run_to_save(pid) != Reached::save) {
        std::cerr << "save_crash: the follow-up run never reached its save\n";
        return 1;
    }
    std::uint64_t rename_at = length;
    for (const Landmark& landmark : landmarks) {
        if (landmark.call == "rename") {
            rename_at = landmark.instant;
        }
    }
    step_save(pid, rename_at / 2);
    const bool left = temporary_left_in(dir);
    const int next = wait_for(start(program, scenario, dir, false));
    const bool replaced = WIFEXITED(next) && WEXITSTATUS(next) == 0 &&
                          read_file(dir / settings_name) == new_settings && !temporary_left_in(dir);
    std::cout << "save_crash: after a kill that left a temporary file (" << (left ? "yes" : "no")
              << "), the next run " << (replaced ? "removed it and saved" : "FAILED") << '\n';
    return unsound == 0 && old_count + new_count == tried && left && replaced ? 0 : 1;
}
