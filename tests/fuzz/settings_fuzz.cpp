// Fuzzes the reading of the settings file. Each input is used three ways:
//   1. as one line for the reading rule, checked against the C library's own conversion of the
//      number the rule should take from it, and against display text read back;
//   2. as a file for the line reader, checked against an independent split into lines;
//   3. as tarnlow.ini for a whole program start on the simulated platform, whose figures and
//      failure path are checked against what the lines say.
// Any difference aborts, so libFuzzer keeps the input.
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/number_text.h"
#include "settings/settings_file.h"
#include "tools/tarnlow_sim/scenario_runner.h"

namespace {

using tarnlow::MbValue;

// Where the fuzzer was started, and the directory of the program's own tarnlow.ini.
std::string home_directory;
std::string work_directory;

// The program's file lives in the work directory; libFuzzer's corpus and crash files, named
// relative to where it was started, do not.
class InWorkDirectory {
  public:
    InWorkDirectory() { change_directory(work_directory); }
    ~InWorkDirectory() { change_directory(home_directory); }
    InWorkDirectory(const InWorkDirectory&) = delete;
    InWorkDirectory& operator=(const InWorkDirectory&) = delete;

    static void change_directory(const std::string& path) {
        if (::chdir(path.c_str()) != 0) {
            std::perror(path.c_str());
            std::abort();
        }
    }
};

[[noreturn]] void fail(const std::string& what, std::string_view input) {
    InWorkDirectory::change_directory(home_directory);  // so the crash file lands there
    std::fprintf(stderr, "fuzz check failed: %s (input of %zu bytes)\n", what.c_str(),
                 input.size());
    std::abort();
}

bool ignored(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// What the reading rule must give, by another route: take the number's characters (optional
// sign, digits, at most one point; blanks, tabs and line feeds skipped) and let strtod convert
// them. `exact` is false when there are more significant digits than the reader keeps, where
// a last-bit difference is allowed.
struct Expected {
    enum class Kind { value, overflow, underflow } kind = Kind::value;
    double value = 0;
    bool exact = true;
};

Expected expected_number(std::string_view text) {
    std::string number;
    bool sign_allowed = true;
    bool point = false;
    bool digits = false;
    std::size_t significant = 0;
    for (const char c : text) {
        if (ignored(c)) {
            continue;
        }
        if (sign_allowed && (c == '-' || c == '+')) {
            number.push_back(c);
            sign_allowed = false;
            continue;
        }
        sign_allowed = false;
        if (c == '.' && !point) {
            point = true;
            number.push_back(c);
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        digits = true;
        if (significant > 0 || c != '0') {
            ++significant;
        }
        number.push_back(c);
    }
    Expected expected;
    if (!digits) {
        return expected;  // no number: 0
    }
    errno = 0;
    expected.value = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE) {
        expected.kind =
            std::fabs(expected.value) > 1 ? Expected::Kind::overflow : Expected::Kind::underflow;
    } else if (expected.value != 0 && std::fabs(expected.value) < DBL_MIN) {
        expected.kind = Expected::Kind::underflow;
    }
    expected.exact = significant <= 700;
    return expected;
}

void check_reading_rule(std::string_view text) {
    const std::optional<double> value = tarnlow::read_number(text);
    const Expected expected = expected_number(text);
    switch (expected.kind) {
        case Expected::Kind::overflow:
            if (value) {
                fail("a number beyond a double was read as " + std::to_string(*value), text);
            }
            return;
        case Expected::Kind::underflow:
            // Far below the smallest normal double: 0, or the nearest subnormal.
            if (!value || (*value != 0 && *value != expected.value)) {
                fail("a tiny number was not read as 0", text);
            }
            return;
        case Expected::Kind::value:
            break;
    }
    if (!value) {
        fail("a number within range had no value", text);
    }
    if (!std::isfinite(*value)) {
        fail("the reading rule gave a value that is not finite", text);
    }
    if (expected.exact
            ? *value != expected.value
            : std::fabs(*value - expected.value) > std::fabs(expected.value) * 4 * DBL_EPSILON) {
        fail("read " + std::to_string(*value) + ", expected " + std::to_string(expected.value),
             text);
    }
    // Display text without an exponent reads back to a value with the same text.
    const std::string shown = tarnlow::display_text(MbValue::real(*value));
    if (shown.find('E') == std::string::npos) {
        const auto back = tarnlow::read_number(shown);
        if (!back || tarnlow::display_text(MbValue::real(*back)) != shown) {
            fail("display text \"" + shown + "\" does not read back to itself", text);
        }
    }
    const auto whole = tarnlow::read_whole_number(text);
    if (whole != tarnlow::to_int16(*value)) {
        fail("whole-number reading differs from rounding the number", text);
    }
}

// The file's lines, ended by CR, CR LF or LF; a last line needs no line end.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

void check_line_reader(std::string_view text, const std::vector<std::string_view>& lines) {
    std::istringstream in{std::string(text)};
    tarnlow::SettingsReader reader(in);
    for (std::size_t i = 0; i < 7; ++i) {
        const std::optional<double> got = reader.number_line();
        const std::optional<double> expected =
            i < lines.size() ? tarnlow::read_number(lines[i]) : std::nullopt;
        if (got != expected) {
            fail("line " + std::to_string(i + 1) + " read differently", text);
        }
    }
}

// What a whole start must show for this file.
std::string expected_start(const std::vector<std::string_view>& lines) {
    std::string absmin = " 100000";
    std::string absmax = " 0";
    std::string state = "0";
    std::string icon_mode = " 0";
    std::string marquee = " 0";
    bool failed = true;
    do {
        std::optional<double> value;
        if (lines.size() < 1 || !(value = tarnlow::read_number(lines[0])))
            break;
        absmin = tarnlow::display_text(MbValue::real(*value));
        if (lines.size() < 2 || !(value = tarnlow::read_number(lines[1])))
            break;
        absmax = tarnlow::display_text(MbValue::real(*value));
        if (lines.size() < 3)
            break;
        const auto whole = tarnlow::read_whole_number(lines[2]);
        if (!whole || *whole < 0 || *whole > 2)
            break;
        state = std::to_string(*whole);
        if (lines.size() < 4 || !(value = tarnlow::read_number(lines[3])))
            break;
        icon_mode = tarnlow::display_text(MbValue::real(*value));
        if (lines.size() < 5 || !(value = tarnlow::read_number(lines[4])))
            break;
        marquee = tarnlow::display_text(MbValue::real(*value));
        failed = false;
    } while (false);
    std::string out = failed ? "msgbox = \"Bummer...|TARNLOW.INI not found.  Commencing "
                               "setup.|48\"\n"
                             : "msgbox = \"\"\nrefused: ok\nrefused: click Form2.Command1\n";
    out += "Form1.absminSize = \"" + absmin + "\"\n";
    out += "Form1.absmaxSize = \"" + absmax + "\"\n";
    out += "Form1.WindowState = \"" + state + "\"\n";
    out += "Form1.IconMode = \"" + icon_mode + "\"\n";
    out += "Form1.marqueeOn = \"" + marquee + "\"\n";
    return out;
}

void check_whole_start(std::string_view text, const std::vector<std::string_view>& lines) {
    const InWorkDirectory in_work_directory;
    {
        std::ofstream file("tarnlow.ini", std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::istringstream scenario(
        "start\nprint msgbox\nok\nclick Form2.Command1\nprint Form1.absminSize\n"
        "print Form1.absmaxSize\nprint Form1.WindowState\nprint Form1.IconMode\n"
        "print Form1.marqueeOn\n");
    std::ostringstream out;
    std::ostringstream err;
    int exit_code = 0;
    {
        tarnlow::scenario::ScenarioRunner runner(scenario, out, err);
        exit_code = runner.run();
    }
    if (exit_code != 0) {
        fail("the run exited with " + std::to_string(exit_code) + ": " + err.str(), text);
    }
    const std::string expected = expected_start(lines);
    if (out.str() != expected) {
        fail("the start showed\n" + out.str() + "instead of\n" + expected, text);
    }
}

void remove_work_directory() {
    std::error_code ignored_error;
    std::filesystem::remove_all(work_directory, ignored_error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program reads tarnlow.ini in the current directory: give it one of its own, in
    // memory where there is a memory file system (a file is written for every input).
    const bool in_memory =
        std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm");
    const std::filesystem::path base =
        in_memory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tarnlow-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    work_directory = pattern;
    home_directory = std::filesystem::current_path().string();
    std::atexit(remove_work_directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_reading_rule(text);
    const std::vector<std::string_view> lines = split_lines(text);
    check_line_reader(text, lines);
    check_whole_start(text, lines);
    return 0;
}
