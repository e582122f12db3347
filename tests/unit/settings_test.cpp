// The settings file: its text, its line reader, and whole loads and saves of hostile or
// unusual files through the program on the simulated platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
        {"5" + std::string(1'000'000, 'x') + "\r\n7\r\n", {5, 7, std::nullopt}},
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
        {"one very long line", " 3.2 " + std::string(2'000'000, 'z'), true, " 3.2"},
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

using SettingsSave = InTempDir;

TEST_F(SettingsSave, AFailedSaveSaysWhatFailedAndKeepsTheOldFile) {
    const std::string old_file = " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    write_ini(old_file);
    std::filesystem::create_directory("tarnlow.ini.new");  // the save cannot write beside it
    const ScenarioResult result =
        run_scenario("swap 112345678 0\nstart\nwait 500\nclosebox Form1\nprint msgbox\nok\n");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "msgbox = \"Tarnlow|The settings and records could not be saved.\\r\\n"
              "Could not create tarnlow.ini.new: Is a directory.|48\"\n"
              "ended at 500 ms\n");
    EXPECT_EQ(read_ini(), old_file);
}

TEST_F(SettingsSave, ASaveThatCannotReplaceADirectoryLeavesNothingBehind) {
    std::filesystem::create_directory("tarnlow.ini");
    const ScenarioResult result =
        run_scenario("start\nok\nclick Form2.Command1\nclosebox Form1\nok\n");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "ended at 0 ms\n");
    EXPECT_TRUE(std::filesystem::is_directory("tarnlow.ini"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"tarnlow.ini"}));
}

TEST_F(SettingsSave, WritesExactlyTheFiveLinesOverAnyOldFile) {
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n" + std::string(100'000, 'x'));
    const ScenarioResult result =
        run_scenario("swap 112345678 100000000\nstart\nwait 500\nclosebox Form1\n");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_ini(), " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

}  // namespace
}  // namespace tarnlow::testing
