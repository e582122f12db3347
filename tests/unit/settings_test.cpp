// The settings file: its text, its line reader, and whole loads and saves of hostile or
// unusual files through the program on the simulated platform.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/settings_files.h"
#include "settings/settings_file.h"
#include "tests/unit/harness.h"

namespace tarnlow::testing {
namespace {

TEST(SettingsText, FiveLinesByTheFileRuleWithCrLf) {
    Settings settings;
    settings.absminSize = MbValue::real(3.2);
    settings.absmaxSize = MbValue::real(48.5);
    settings.window_state = MbValue::int16(1);
    settings.IconMode = MbValue::real(1.0);
    settings.marqueeOn = MbValue::int16(0);
    EXPECT_EQ(settings_text(settings), " 3.2 \r\n 48.5 \r\n 1 \r\n 1 \r\n 0 \r\n");
    EXPECT_EQ(settings_text(Settings{}), "\r\n\r\n\r\n\r\n\r\n");  // unset: empty lines
    settings.absminSize = MbValue::int32(100000);
    settings.absmaxSize = MbValue::real(-0.5);
    EXPECT_EQ(settings_text(settings), " 100000 \r\n-.5 \r\n 1 \r\n 1 \r\n 0 \r\n");
}

struct ReaderCase {
    std::string text;
    std::vector<std::optional<double>> lines;  // what each call gives, up to the first nullopt
};

TEST(SettingsReader, ReadsLinesEndedByCrCrLfOrLf) {
    const ReaderCase cases[] = {
        {" 1 \r\n 2 \r\n", {1, 2, std::nullopt}},
        {" 1 \r 2 \r", {1, 2, std::nullopt}},
        {" 1 \n 2 \n", {1, 2, std::nullopt}},
        {" 1 \r 2 \n 3 \r\n 4", {1, 2, 3, 4, std::nullopt}},
        {" 1 \r\r\n 2", {1, 0, 2, std::nullopt}},
        {"\n\r", {0, 0, std::nullopt}},
        {"\r\n", {0, std::nullopt}},
        {"", {std::nullopt}},
        {" 5", {5, std::nullopt}},
        {"12.5 Mb\r\nx\r\n", {12.5, 0, std::nullopt}},
        {std::string(400, '9') + "\r\n 7 \r\n", {std::nullopt}},
        {std::string("\0"
                     "1\r\n 2\0",
                     8),
         {0, 2, std::nullopt}},
        {std::string("5").append(1'000'000, 'x').append("\r\n7\r\n"), {5, 7, std::nullopt}},
        {std::string(1'000'000, ' ') + "3\r\n", {3, std::nullopt}},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        SettingsReader reader(in);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(reader.number_line(), c.lines[i])
                << "line " << i + 1 << " of \"" << c.text.substr(0, 40) << '"';
        }
    }
}

TEST(SettingsReader, WholeNumberLinesRoundHalvesToEvenWithin16Bits) {
    std::istringstream in("2.5\r\n3.5\r\n70000\r\n-32768\r\n");
    SettingsReader reader(in);
    EXPECT_EQ(reader.whole_number_line(), std::optional<std::int16_t>(2));
    EXPECT_EQ(reader.whole_number_line(), std::optional<std::int16_t>(4));
    EXPECT_EQ(reader.whole_number_line(), std::nullopt);
    EXPECT_EQ(reader.whole_number_line(), std::optional<std::int16_t>(-32768));
    EXPECT_EQ(reader.whole_number_line(), std::nullopt);
}

// --- Whole loads ---------------------------------------------------------------------------

using SettingsLoad = InTempDir;

const std::string failure_box =
    "msgbox = \"Bummer...|TARNLOW.INI not found.  Commencing setup.|48\"\n";

// Starts the program on the file and prints what it made of it.
ScenarioResult load(const std::string& ini) {
    {
        std::ofstream file("tarnlow.ini", std::ios::binary | std::ios::trunc);
        file << ini;
    }
    return run_scenario(
        "start\nprint msgbox\nok\nclick Form2.Command1\nprint Form1.absminSize\n"
        "print Form1.absmaxSize\nprint Form1.WindowState\n");
}

TEST_F(SettingsLoad, HostileFilesGiveTheFailurePathOrADefinedValue) {
    struct Case {
        const char* what;
        std::string ini;
        bool fails;
        const char* absmin;
    };
    const std::string rest = " 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    const Case cases[] = {
        {"a megabyte of digits", std::string(1'000'000, '9') + "\r\n" + rest, true, " 100000"},
        {"a megabyte of zeros before a 7", std::string(1'000'000, '0') + "7\r\n" + rest, false,
         " 7"},
        {"a megabyte of digits after a point",
         std::string(".").append(1'000'000, '3') + "\r\n" + rest, false, " .333333333333333"},
        {"one very long line", std::string(" 3.2 ").append(1'000'000, 'z'), true, " 3.2"},
        {"a megabyte of blanks and tabs",
         std::string(500'000, ' ') + std::string(500'000, '\t') + "3\r\n" + rest, false, " 3"},
        {"only signs and points", "+-.\r\n" + rest, false, " 0"},
        {"a NUL at the start of each line",
         std::string("\0"
                     "9\r\n",
                     4) +
             rest,
         false, " 0"},
    };
    for (const auto& c : cases) {
        const ScenarioResult result = load(c.ini);
        EXPECT_EQ(result.exit_code, 0) << c.what << result.err;
        const std::string box = c.fails ? failure_box : "msgbox = \"\"\n";
        const std::string expected_out = box + (c.fails ? "" : "refused: ok\n") +
                                         (c.fails ? "" : "refused: click Form2.Command1\n") +
                                         "Form1.absminSize = \"" + c.absmin + "\"\n";
        EXPECT_EQ(result.out.substr(0, expected_out.size()), expected_out) << c.what;
    }
}

TEST_F(SettingsLoad, RandomBytesNeverEndTheProgram) {
    std::mt19937 random(1);
    for (int run = 0; run < 50; ++run) {
        std::string bytes(static_cast<std::size_t>(random() % 4096), '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random());
        }
        const ScenarioResult result = load(bytes);
        EXPECT_EQ(result.exit_code, 0) << "run " << run << ": " << result.err;
        EXPECT_NE(result.out.find("Form1.WindowState = \""), std::string::npos) << run;
    }
}

struct CheckCase {
    const char* line;
    const char* value;
};

TEST_F(SettingsLoad, OptionsShowInTheSetupDialogRoundedHalvesToEven) {
    const CheckCase cases[] = {
        {" 1 ", "1"},   {" 0 ", "0"},   {" 2 ", "2"}, {" 2.5 ", "2"},  {" 1.5 ", "2"},
        {" 0.5 ", "0"}, {" 0.9 ", "1"}, {" 3 ", "0"}, {"-1", "0"},     {"-0.4", "0"},
        {"70000", "0"}, {"", "0"},      {"abc", "0"}, {"1.4999", "1"}, {"-0.5", "0"},
    };
    for (const auto& c : cases) {
        write_ini(std::string(" 0 \r\n 0 \r\n 0 \r\n") + c.line + "\r\n" + c.line + "\r\n");
        const ScenarioResult result =
            run_scenario(std::string("start\nclick Form1.Frame2\nclick Form1.Command2\n") +
                         "expect Form2.Check1.Value \"" + c.value + "\"\n" +
                         "expect Form2.Check2.Value \"" + c.value + "\"\n");
        EXPECT_EQ(result.exit_code, 0) << '"' << c.line << "\": " << result.out << result.err;
    }
}

// --- Saves ---------------------------------------------------------------------------------

// The read takes the whole file up to the limit, whatever size was seen when it was opened: a
// file of procfs is 0 bytes long to fstat and holds more, as a file that grows while read does.
TEST_F(SettingsLoad, TheReadTakesTheWholeFileUpToTheLimitWhateverItsSizeSeemed) {
    std::ifstream version_file("/proc/version", std::ios::binary);
    const std::string version((std::istreambuf_iterator<char>(version_file)), {});
    ASSERT_GT(version.size(), 50U);
    const std::string at_limit(settings_size_limit, '7');
    std::ofstream("at_limit", std::ios::binary) << at_limit;
    std::ofstream("empty", std::ios::binary);
    struct Case {
        const char* name;
        std::size_t limit;
        platform::FileRead::Result result;
        std::size_t size;  // of what was read
    };
    const Case cases[] = {
        {"empty", settings_size_limit, platform::FileRead::Result::read, 0},
        {"at_limit", settings_size_limit, platform::FileRead::Result::read, settings_size_limit},
        {"at_limit", settings_size_limit - 1, platform::FileRead::Result::unreadable, 0},
        {"/proc/version", settings_size_limit, platform::FileRead::Result::read, version.size()},
        {"/proc/version", 50, platform::FileRead::Result::unreadable, 0},
    };
    for (const Case& c : cases) {
        const platform::FileRead read = posix::read_file(c.name, c.limit);
        EXPECT_EQ(read.result, c.result) << c.name << " " << c.limit;
        EXPECT_EQ(read.contents.size(), c.size) << c.name << " " << c.limit;
    }
    EXPECT_EQ(posix::read_file("/proc/version", settings_size_limit).contents, version);
    EXPECT_EQ(posix::read_file("at_limit", settings_size_limit).contents, at_limit);
}

using SettingsSave = InTempDir;

// Under a file-size limit (ulimit -f 0) the write fails instead of the process dying of
// SIGXFSZ: the user is told, with Retry and Cancel; Cancel ends the program, the old file stays
// whole and no temporary file is left.
TEST_F(SettingsSave, AFailedSaveSaysWhatFailedAndKeepsTheOldFile) {
    const std::string old_file = " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    write_ini(old_file);
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit none = previous;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const ScenarioResult result = run_scenario(
        "swap 112345678 0\nstart\nwait 500\nclosebox Form1\nprint msgbox\nretry\n"
        "print msgbox\ncancel\n");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::string box =
        "msgbox = \"Tarnlow|The settings and records could not be saved.\\r\\n"
        "Could not write tarnlow.ini: File too large.|53\"\n";
    EXPECT_EQ(result.out, box + box + "ended at 500 ms\n");
    EXPECT_EQ(read_ini(), old_file);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()),
                            std::filesystem::directory_iterator()),
              1);
}

// What is at the name decides what the start says and whether the save may replace it.
TEST_F(SettingsSave, WhatIsNotASettingsFileIsNeverDestroyed) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* start_box;  // the box before the first-run message
        const char* end_box;    // the box at the end, or "" when the save succeeds
        bool kept_aside;        // the old bytes are in tarnlow.ini.unreadable
    };
    const std::string big(settings_size_limit + 1, '7');
    const Case cases[] = {
        {"a directory", [] { std::filesystem::create_directory("tarnlow.ini"); },
         "Tarnlow|tarnlow.ini is not a regular file.\\r\\nIt is left as it is.|48",
         "Tarnlow|The settings and records could not be saved.\\r\\ntarnlow.ini is not a "
         "regular file.\\r\\nIt was left as it is.|48",
         false},
        {"a pipe", [] { ASSERT_EQ(::mkfifo("tarnlow.ini", 0644), 0); },
         "Tarnlow|tarnlow.ini is not a regular file.\\r\\nIt is left as it is.|48",
         "Tarnlow|The settings and records could not be saved.\\r\\ntarnlow.ini is not a "
         "regular file.\\r\\nIt was left as it is.|48",
         false},
        {"a link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "tarnlow.ini"); },
         "Tarnlow|tarnlow.ini is not a regular file.\\r\\nIt is left as it is.|48",
         "Tarnlow|The settings and records could not be saved.\\r\\ntarnlow.ini is not a "
         "regular file.\\r\\nIt was left as it is.|48",
         false},
        {"a link to a directory",
         [] {
             std::filesystem::create_directory("elsewhere");
             std::filesystem::create_symlink("elsewhere/", "tarnlow.ini");
         },
         "Tarnlow|tarnlow.ini is not a regular file.\\r\\nIt is left as it is.|48",
         "Tarnlow|The settings and records could not be saved.\\r\\ntarnlow.ini is not a "
         "regular file.\\r\\nIt was left as it is.|48",
         false},
        {"a file larger than the limit", [&big] { write_ini(big); },
         "Tarnlow|tarnlow.ini is larger than a settings file can be (1048576 bytes).\\r\\nIt was "
         "kept as tarnlow.ini.unreadable; a new tarnlow.ini will be written.|48",
         "", true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("tarnlow.ini");
        std::filesystem::remove("tarnlow.ini.unreadable");
        c.make();
        const ScenarioResult result = run_scenario(
            "swap 112345678 100000000\nstart\nprint msgbox\nok\nprint msgbox\nok\n"
            "click Form2.Command1\nwait 500\nclosebox Form1\nprint msgbox\nok\n");
        EXPECT_EQ(result.exit_code, 0) << c.what << result.err;
        const std::string end =
            *c.end_box == 0 ? std::string() : std::string("msgbox = \"") + c.end_box + "\"\n";
        EXPECT_EQ(result.out, std::string("msgbox = \"") + c.start_box + "\"\n" + failure_box +
                                  end + "ended at 500 ms\n")
            << c.what;
        if (c.kept_aside) {
            std::ifstream aside("tarnlow.ini.unreadable", std::ios::binary);
            EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(aside), {}) == big) << c.what;
            EXPECT_EQ(read_ini(), " 11.7 \r\n 11.7 \r\n 0 \r\n 0 \r\n 0 \r\n") << c.what;
        } else {
            EXPECT_FALSE(std::filesystem::exists("tarnlow.ini.unreadable")) << c.what;
            const auto status = std::filesystem::symlink_status("tarnlow.ini");
            EXPECT_NE(status.type(), std::filesystem::file_type::regular) << c.what;
        }
    }
}

// A file the program did not write is read as any settings file, and kept aside (under a
// numbered name where the plain one is taken) before the first save replaces it; the user is
// told once, when it is moved.
TEST_F(SettingsSave, AFileOfSomeoneElsesIsKeptBeforeTheFirstSave) {
    struct Case {
        const char* what;
        std::string ini;
        bool foreign;
        bool complete;       // five lines read: no first-run path
        const char* absmin;  // what the run reads from it
    };
    const std::string five = " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    const Case cases[] = {
        {"a sixth line", five + std::string(100'000, 'x'), true, true, " 3.2"},
        {"a text of six lines", "Dear diary,\nnothing\nhappened\ntoday\nat\nall\n", true, true,
         " 0"},
        {"an INI-style file", "[Tarnlow]\r\nRecordMin=3.2\r\nRecordMax=48.5\r\n", true, false,
         " 0"},
        {"control bytes", " 3.2 \r\n 48.5\x1b[2J \r\n 0 \r\n 0 \r\n 0 \r\n", true, true, " 3.2"},
        {"a NUL", std::string(" 3.2\0 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n", 31), true, true,
         " 3.2"},
        // What the program writes, or a person writing numbers would: no foreign file.
        {"the program's own file", five, false, true, " 3.2"},
        {"numbers with units, LF ends, tabs, empty lines", "12.5 Mb\n\t-.5\n\n+1\n", false, false,
         " 12.5"},
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(dir())) {
            std::filesystem::remove(entry.path());
        }
        write_ini(c.ini);
        std::ofstream("tarnlow.ini.unreadable") << "taken";  // the plain name is taken
        const ScenarioResult result = run_scenario(
            "swap 1000000000 900000000\nstart\nprint Form1.absminSize\nprint msgbox\nok\n"
            "click Form2.Command1\nwait 500\nclosebox Form1\nprint msgbox\nok\n");
        EXPECT_EQ(result.exit_code, 0) << c.what << result.err;
        std::string expected = std::string("Form1.absminSize = \"") + c.absmin + "\"\n";
        if (c.complete) {
            expected += "msgbox = \"\"\nrefused: ok\nrefused: click Form2.Command1\n";
        } else {
            expected += failure_box;
        }
        if (c.foreign) {
            expected +=
                "msgbox = \"Tarnlow|tarnlow.ini held something other than Tarnlow's settings."
                "\\r\\nIt was kept as tarnlow.ini.unreadable.1; a new tarnlow.ini is "
                "written.|48\"\n";
        }
        EXPECT_EQ(result.out, expected + "ended at 500 ms\n") << c.what;
        std::ifstream aside("tarnlow.ini.unreadable.1", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.foreign ? c.ini : "")
            << c.what;
        const std::string line = std::string(c.absmin) + " \r\n";
        EXPECT_EQ(read_ini().substr(0, line.size()), line) << c.what;
    }
}

// One instance per settings file: a second program on the same directory says so and ends
// without touching the file, whatever the first one does meanwhile.
TEST_F(SettingsSave, ASecondInstanceOnTheSameFileEndsWithoutTouchingIt) {
    const std::string old_file = " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    write_ini(old_file);
    ScriptedRun first;
    first.step([&] {
        const ScenarioResult second =
            run_scenario("swap 1000000000 0\nstart\nprint msgbox\nwait 120000\nok\n");
        EXPECT_EQ(second.out,
                  "msgbox = \"Tarnlow|Tarnlow is already running with the tarnlow.ini of this "
                  "folder.\\r\\nThis one ends and leaves the file to it.|48\"\n"
                  "ended at 120000 ms\n");
        EXPECT_EQ(read_ini(), old_file);
        // It ends with an exit code of its own, so a script that starts it can tell.
        ScriptedRun again;
        again.step([&again] { EXPECT_TRUE(again.sim.press_ok()); });
        again.run();
        EXPECT_TRUE(again.ended);
        EXPECT_EQ(again.sim.exit_code(), platform::exit_another_instance);
    });
    first.step([&first] { EXPECT_TRUE(first.sim.press_close_box("Form1")); });
    first.run();
    EXPECT_TRUE(first.ended);
    EXPECT_EQ(first.sim.exit_code(), platform::exit_normal);
}

// A linked tarnlow.ini is written where the link points, by the same replace in the target's
// directory: the link stays a link and the target keeps its mode.
TEST_F(SettingsSave, ALinkedFileIsWrittenThroughToItsTarget) {
    std::filesystem::create_directory("real");
    {
        std::ofstream file("real/records.ini", std::ios::binary);
        file << " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    }
    std::filesystem::permissions("real/records.ini", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write |
                                                         std::filesystem::perms::group_read);
    std::filesystem::create_symlink("real/records.ini", "tarnlow.ini");
    const ScenarioResult result =
        run_scenario("swap 112345678 0\nstart\nwait 500\nclosebox Form1\n");
    EXPECT_EQ(result.out, "ended at 500 ms\n");
    EXPECT_TRUE(std::filesystem::is_symlink("tarnlow.ini"));
    EXPECT_EQ(read_ini(), " 3.2 \r\n 107.1 \r\n 0 \r\n 0 \r\n 0 \r\n");
    EXPECT_EQ(std::filesystem::status("real/records.ini").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

// A failure to read that may pass (here: no descriptor left, as under `ulimit -n`) proves
// nothing about the file: it is told, never set aside, and never replaced in that run, while
// the run goes on from the start values.
TEST_F(SettingsLoad, AFailureThatMayPassLeavesTheFileAloneForTheWholeRun) {
    const std::string old_file = " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    write_ini(old_file);
    ScriptedRun run;
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    // No descriptor is left while the file is read: the next one would be `next`. (Only then:
    // the sanitizers need descriptors of their own for some checks.)
    run.recorder.before_read_file = [&] {
        const int next = ::dup(0);
        ASSERT_GE(next, 0);
        ::close(next);
        struct rlimit none = previous;
        none.rlim_cur = static_cast<rlim_t>(next);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    };
    run.recorder.after_read_file = [&] { ::setrlimit(RLIMIT_NOFILE, &previous); };
    std::string start_box;
    run.step([&] {
        const auto* box = run.sim.innermost(sim::SimPlatform::Wait::Kind::message_box);
        ASSERT_NE(box, nullptr);
        start_box = box->text;
        run.sim.press_ok();
    });
    run.step([&] { run.sim.press_ok(); });                  // the first-run message
    run.step([&] { run.sim.click("Form2", "Command3"); });  // Setup's Ok
    run.step([&] {
        run.sim.set_memory_status({1'000'000'000, 0});
        run.sim.advance(120'000);  // a new record maximum, a minute and more
        EXPECT_EQ(run.sim.innermost(sim::SimPlatform::Wait::Kind::message_box), nullptr);
        run.sim.press_close_box("Form1");
    });
    std::string end_box;
    run.step([&] {
        const auto* box = run.sim.innermost(sim::SimPlatform::Wait::Kind::message_box);
        ASSERT_NE(box, nullptr);
        end_box = box->text + "|" + std::to_string(box->style);
        run.sim.press_ok();
    });
    run.run();
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(start_box,
              "tarnlow.ini cannot be read now: Too many open files.\r\nIt is left as it is and "
              "will not be replaced in this run.");
    EXPECT_EQ(end_box,
              "The settings and records could not be saved.\r\ntarnlow.ini could not be read at "
              "the start of this run.\r\nIt was left as it is.|48");
    EXPECT_EQ(read_ini(), old_file);
    EXPECT_FALSE(std::filesystem::exists("tarnlow.ini.unreadable"));
    EXPECT_EQ(std::count(run.recorder.log.begin(), run.recorder.log.end(), "save tarnlow.ini"), 0);
}

// A failed save at the end offers Retry and Cancel: with what it needs freed (here the file made
// writable again) Retry saves the records.
TEST_F(SettingsSave, RetryAtTheEndSavesOnceTheTroubleIsGone) {
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n");
    std::filesystem::permissions("tarnlow.ini", std::filesystem::perms::owner_read);
    ScriptedRun run;
    run.step([&] {
        run.sim.set_memory_status({1'000'000'000, 0});
        run.sim.advance(500);
        run.sim.press_close_box("Form1");
    });
    std::vector<std::string> boxes;
    const auto answer = [&](platform::MessageBoxChoice button) {
        const auto* box = run.sim.innermost(sim::SimPlatform::Wait::Kind::message_box);
        ASSERT_NE(box, nullptr);
        boxes.push_back(box->text + "|" + std::to_string(box->style));
        if (button == platform::MessageBoxChoice::retry && boxes.size() == 2) {
            std::filesystem::permissions("tarnlow.ini", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
        }
        EXPECT_FALSE(run.sim.press_button(platform::MessageBoxChoice::ok));
        EXPECT_TRUE(run.sim.press_button(button));
    };
    run.step([&] { answer(platform::MessageBoxChoice::retry); });  // still read-only
    run.step([&] { answer(platform::MessageBoxChoice::retry); });  // writable now
    run.run();
    EXPECT_TRUE(run.ended);
    const std::string box =
        "The settings and records could not be saved.\r\n"
        "tarnlow.ini is read-only; it was not replaced.|53";
    EXPECT_EQ(boxes, (std::vector<std::string>{box, box}));
    EXPECT_EQ(read_ini(), " 3.2 \r\n 953.6 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

// A symbolic link of another user at tarnlow.ini (planted in a directory others may write) is
// never followed: its target is neither read nor written, at the start or at any save, and the
// user is told. One swapped in during the run is refused at the save.
TEST_F(SettingsSave, ALinkOfAnotherUserIsNeverFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link to another user";
    }
    constexpr uid_t other = 65534;
    const std::string target_bytes = "my thesis\n";
    { std::ofstream("thesis.txt", std::ios::binary) << target_bytes; }
    const auto plant = [&] {
        std::filesystem::remove("tarnlow.ini");
        std::filesystem::create_symlink(dir() / "thesis.txt", "tarnlow.ini");
        ASSERT_EQ(::lchown("tarnlow.ini", other, other), 0);
    };
    plant();
    const ScenarioResult planted = run_scenario(
        "swap 112345678 100000000\nstart\nprint msgbox\nok\nok\nclick Form2.Command3\n"
        "wait 120000\nprint msgbox\nclosebox Form1\nprint msgbox\nok\n");
    EXPECT_EQ(planted.out,
              "msgbox = \"Tarnlow|tarnlow.ini is a symbolic link that belongs to another user."
              "\\r\\nIt is left as it is.|48\"\nmsgbox = \"\"\n"
              "msgbox = \"Tarnlow|The settings and records could not be saved.\\r\\ntarnlow.ini "
              "is a symbolic link that belongs to another user.\\r\\nIt was left as it is.|48\"\n"
              "ended at 120000 ms\n");
    std::ifstream target("thesis.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), target_bytes);
    EXPECT_TRUE(std::filesystem::is_symlink("tarnlow.ini"));

    // Swapped in while the program runs on a good file.
    std::filesystem::remove("tarnlow.ini");
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    std::string end_box;
    run.step([&] {
        plant();
        run.sim.press_close_box("Form1");
    });
    run.step([&] {
        const auto* box = run.sim.innermost(sim::SimPlatform::Wait::Kind::message_box);
        ASSERT_NE(box, nullptr);
        end_box = box->text;
        run.sim.press_button(platform::MessageBoxChoice::cancel);
    });
    run.run();
    EXPECT_EQ(end_box,
              "The settings and records could not be saved.\r\ntarnlow.ini is a symbolic link "
              "that belongs to another user; it was not replaced.");
    std::ifstream after("thesis.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), target_bytes);
}

// --- Saves during the run ------------------------------------------------------------------

using PeriodicSave = InTempDir;

// The sampling ticks (virtual ms) at which the file was written, over `ms` of a run whose swap
// use in Mb at each tick comes from `mb_at`.
std::vector<std::uint64_t> save_times(ScriptedRun& run, std::uint64_t ms,
                                      const std::function<double(std::uint64_t)>& mb_at) {
    std::vector<std::uint64_t> times;
    for (std::uint64_t t = 0; t < ms; t += 500) {
        const double mb = mb_at(t + 500);
        run.sim.set_memory_status(
            {1'000'000'000, 1'000'000'000 - static_cast<std::uint64_t>(mb * 1024 * 1024)});
        run.recorder.log.clear();
        run.sim.advance(500);
        for (const std::string& entry : run.recorder.log) {
            if (entry == "save tarnlow.ini") {
                times.push_back(run.sim.now());
            }
        }
    }
    return times;
}

TEST_F(PeriodicSave, WithinAMinuteOfAChangeAtMostOnceAMinuteNeverWhileNothingChanges) {
    write_ini(" 10 \r\n 20 \r\n 0 \r\n 0 \r\n 0 \r\n");
    ScriptedRun run;
    run.step([&] {
        // Ten quiet minutes within the records: nothing is written.
        EXPECT_EQ(save_times(run, 600'000, [](std::uint64_t) { return 15.0; }),
                  std::vector<std::uint64_t>{});
        // A new maximum after the quiet: written on the tick that saw it.
        EXPECT_EQ(save_times(run, 1000, [](std::uint64_t) { return 25.0; }),
                  (std::vector<std::uint64_t>{600'500}));
        EXPECT_EQ(read_ini(), " 10 \r\n 25 \r\n 0 \r\n 0 \r\n 0 \r\n");
        // Five minutes of a maximum that climbs on every tick: one save a minute, the first a
        // minute after the last one.
        std::vector<std::uint64_t> climbing = save_times(
            run, 300'000, [](std::uint64_t t) { return 26.0 + static_cast<double>(t) / 1000.0; });
        EXPECT_EQ(climbing,
                  (std::vector<std::uint64_t>{660'500, 720'500, 780'500, 840'500, 900'500}));
        // The climb stops short of a minute after the last save: the last record still gets
        // there within the minute, and then nothing more is written.
        EXPECT_EQ(save_times(run, 600'000, [](std::uint64_t) { return 20.0; }),
                  (std::vector<std::uint64_t>{960'500}));
        EXPECT_EQ(read_ini(), " 10 \r\n 326 \r\n 0 \r\n 0 \r\n 0 \r\n");
        EXPECT_TRUE(run.sim.tray_icons().empty());
    });
    run.run();
    EXPECT_FALSE(run.ended);
}

// A save that fails during the run says so once, not every minute, and is tried again each
// minute; the save at the end says so again.
TEST_F(PeriodicSave, AFailureIsToldOnceAndTriedEveryMinute) {
    write_ini(" 10 \r\n 20 \r\n 0 \r\n 0 \r\n 0 \r\n");
    std::filesystem::permissions("tarnlow.ini", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
    const ScenarioResult result = run_scenario(
        "swap 1000000000 900000000\nstart\nwait 60000\nprint msgbox\nok\nwait 180000\n"
        "print msgbox\nclosebox Form1\nprint msgbox\ncancel\n");
    const std::string box =
        "Tarnlow|The settings and records could not be saved.\\r\\n"
        "tarnlow.ini is read-only; it was not replaced.|";
    EXPECT_EQ(result.out, "msgbox = \"" + box + "48\"\nmsgbox = \"\"\nmsgbox = \"" + box +
                              "53\"\nended at 240000 ms\n");
    EXPECT_EQ(read_ini(), " 10 \r\n 20 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

// Holding a settings file locks the directory the file is written in. A link to a device,
// which is never written, must not lock the device's directory: instances in unrelated
// directories would then lock each other out through /dev.
TEST_F(SettingsSave, ALinkToADeviceLocksOnlyItsOwnDirectory) {
    const std::filesystem::path first = std::filesystem::current_path();
    const std::filesystem::path second = first / "second";
    std::filesystem::create_directory(second);
    std::filesystem::create_symlink("/dev/zero", first / "tarnlow.ini");
    std::filesystem::create_symlink("/dev/zero", second / "tarnlow.ini");
    posix::FileHold first_hold;
    ASSERT_TRUE(first_hold.hold("tarnlow.ini"));
    posix::FileHold same_directory;
    EXPECT_FALSE(same_directory.hold("tarnlow.ini")) << "one directory held twice";
    std::filesystem::current_path(second);
    posix::FileHold second_hold;
    EXPECT_TRUE(second_hold.hold("tarnlow.ini")) << "a second directory was locked out via /dev";
    std::filesystem::current_path(first);
}

}  // namespace
}  // namespace tarnlow::testing
