// The scenario language as tarnlow-sim speaks it: malformed lines, refused commands, failed
// expectations, the end of a run, and every expression.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/unit/harness.h"

namespace tarnlow::testing {
namespace {

using ScenarioDriver = InTempDir;

// Three lines before the case, so that its line number is 4.
const std::string prologue = "# a comment\n\n   swap 112345678 100000000\n";

// The number in the message counts comment and empty lines too: the prologue has one of each
// before its swap line, and the case must still be reported as the fourth. A well-formed wait
// follows each case, so exit code 2 also shows that reading on does not cover up the error.
TEST_F(ScenarioDriver, MalformedLinesExitWith2AndTheirLineNumber) {
    // Unknown words, a command in capitals, missing or extra words, numbers of the wrong form or
    // range, unknown names and bad quoting. 18446744073709551616 is 2^64, one more than a 64-bit
    // figure can hold. The only escapes refused here are \t and \x; a quote escaped at the end
    // leaves the text without its closing quote.
    const char* cases[] = {
        "frobnicate",
        "START",
        "swap 1",
        "swap",
        "swap -1 0",
        "swap 1 2 3",
        "swap 18446744073709551616 0",
        "swap 1.5 0",
        "swap 0x10 0",
        "swap abc 0",
        "wait",
        "wait -5",
        "wait 1.5",
        "wait 10ms",
        "wait 1 2",
        "start now",
        "click",
        "click Form1",
        "click Form1.Frame2 extra",
        "closebox",
        "minimize Form1 Form2",
        "restore",
        "tray",
        "tray abc",
        "tray 5.5",
        "tray 513 514",
        "menu",
        "menu About Restore",
        "ok now",
        "retry now",
        "cancel 1",
        "print",
        "print Form1.Caption extra",
        "print Form1.Bogus",
        "print Bogus",
        "print Form9.Caption",
        "print Form1.SwapSize.Foo",
        "print Form1.Label1",
        "print Form1.Label1.Bogus",
        "print Form2.Check1.Count",
        "print Form3.List1.x",
        "print shell.x",
        "print shell.-1",
        "print tray",
        "print tray.Bogus",
        "print frmTrayIcon.Bogus",
        "expect",
        "expect Form1.Caption",
        "expect Form1.Caption unquoted",
        "expect Form1.Caption 'single'",
        "expect Form1.Caption \"no closing quote",
        "expect Form1.Caption \"escaped quote at the end\\\"",
        "expect Form1.Caption \"a\\tb\"",
        "expect Form1.Caption \"a\\x41\"",
        "expect Form1.Caption \"a\" b",
        "expect Form1.Caption \"a\"\"",
        "expect Form9.Caption \"\"",
        "expect Form1.Nothing \"\"",
    };
    for (const char* line : cases) {
        const ScenarioResult result = run_scenario(prologue + line + "\nwait 500\n");
        EXPECT_EQ(result.exit_code, 2) << line;
        EXPECT_NE(result.err.find("line 4"), std::string::npos) << line << ": " << result.err;
        EXPECT_EQ(result.out, "") << line;
    }
}

// The box opens while start is still being carried out, so the next line is read from inside that
// command, and the error has to end the outer reading as well. The stray y makes the line
// malformed: the code is 2, not the 1 of a failed comparison, although the box does not say "x"
// either.
TEST_F(ScenarioDriver, AMalformedLineInsideANestedWaitStopsTheRunToo) {
    // No settings file: the line after start meets the message box.
    const ScenarioResult result = run_scenario("start\nexpect msgbox \"x\" y\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("line 2"), std::string::npos) << result.err;
}

// Nothing has been started or waited for, so time is 0. The two lines after the failure are there
// to be left unread: frobnicate would turn the exit code into 2, and print would add to the
// output.
TEST_F(ScenarioDriver, AFailedExpectationPrintsFailAndExitsWith1AtOnce) {
    const ScenarioResult result =
        run_scenario(prologue + "expect time \"5\"\nfrobnicate\nprint time\n");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "FAIL line 4: time = \"0\", expected \"5\"\n");
    EXPECT_EQ(result.err, "");
}

// The fourth settings line is 1, the IconMode under which minimizing Form1 adds a tray icon;
// shell.0 is the record of that, ADD with an empty tip in quotes. The expected text goes through
// both directions: it is read as q, a quote, a backslash, CR and LF, and the FAIL line escapes
// those characters again.
TEST_F(ScenarioDriver, FailAndPrintEscapeTheirTexts) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    const ScenarioResult result =
        run_scenario("start\nminimize Form1\nprint shell.0\nexpect shell.0 \"q\\\"\\\\\\r\\n\"\n");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out,
              "shell.0 = \"ADD \\\"\\\"\"\n"
              "FAIL line 4: shell.0 = \"ADD \\\"\\\"\", expected \"q\\\"\\\\\\r\\n\"\n");
}

TEST_F(ScenarioDriver, EscapesInExpectedTextsCompareAsTheirCharacters) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n");
    const ScenarioResult result =
        run_scenario("start\nminimize Form1\nexpect shell.0 \"ADD \\\"\\\"\"\n");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "");
}

// retry and cancel press those buttons, only on a box that has them; ok presses a box's first
// button, which is Retry on a box with Retry and Cancel.
TEST_F(ScenarioDriver, RetryAndCancelAnswerOnlyABoxThatHasThem) {
    // The first retry comes before start, when no box is open. The other two refusals meet the
    // first-run box, which must still be open afterwards: modal stays MsgBox until ok closes it
    // and brings up Form2.
    const ScenarioResult ok_box = run_scenario(
        "retry\nstart\nretry\ncancel\nexpect modal \"MsgBox\"\nok\n"
        "expect modal \"Form2\"\n");
    EXPECT_EQ(ok_box.exit_code, 0) << ok_box.out << ok_box.err;
    EXPECT_EQ(ok_box.out, "refused: retry\nrefused: retry\nrefused: cancel\n");

    // With five good lines the start shows no box. The file is then made read-only, so the save on
    // closing Form1 fails and offers Retry and Cancel. The file stays read-only throughout, so
    // retry and ok, which both press Retry, lead back to the same box; cancel is what ends the
    // program.
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    std::filesystem::permissions("tarnlow.ini", std::filesystem::perms::owner_read);
    const ScenarioResult retry_box = run_scenario(
        "start\nclosebox Form1\nprint msgbox\nretry\nexpect modal \"MsgBox\"\nok\n"
        "expect modal \"MsgBox\"\ncancel\n");
    EXPECT_EQ(retry_box.exit_code, 0) << retry_box.out << retry_box.err;
    EXPECT_EQ(retry_box.out,
              "msgbox = \"Tarnlow|The settings and records could not be saved.\\r\\n"
              "tarnlow.ini is read-only; it was not replaced.|53\"\nended at 0 ms\n");
}

TEST_F(ScenarioDriver, CommandsTheUserCannotDoAreRefusedAndChangeNothing) {
    // A refusal is printed and the reading goes on, so the exit code stays 0. It repeats the
    // command without the blanks around it, as the second ok shows. A click on an unknown control
    // is refused too, whereas print or expect with an unknown name is malformed.
    const ScenarioResult before_start = run_scenario(
        "click Form1.Frame2\nclosebox Form1\nminimize Form1\nrestore Form1\ntray 513\n"
        "menu -\nmenu About\nok\n  ok  \nclick Nowhere.Nothing\n"
        "expect Form1.Loaded \"False\"\n");
    EXPECT_EQ(before_start.exit_code, 0) << before_start.out << before_start.err;
    EXPECT_EQ(before_start.out,
              "refused: click Form1.Frame2\nrefused: closebox Form1\nrefused: minimize Form1\n"
              "refused: restore Form1\nrefused: tray 513\nrefused: menu -\n"
              "refused: menu About\nrefused: ok\nrefused: ok\n"
              "refused: click Nowhere.Nothing\n");

    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Form2 is not loaded in this run, so neither its button nor its window can be used, and Form1
    // is not minimized, so there is nothing to restore. The two expectations print nothing when
    // they hold; they check that the refused commands left the windows as they were.
    const ScenarioResult running = run_scenario(
        "start\nstart\nrestore Form1\nclick Form1.Nothing\nclick Form2.Command3\n"
        "closebox frmTrayIcon\nclick frmTrayIcon.Nothing\nminimize Form2\n"
        "expect Form2.Loaded \"False\"\nexpect Form1.WindowState \"0\"\n");
    EXPECT_EQ(running.exit_code, 0) << running.out << running.err;
    EXPECT_EQ(running.out,
              "refused: start\nrefused: restore Form1\nrefused: click Form1.Nothing\n"
              "refused: click Form2.Command3\nrefused: closebox frmTrayIcon\n"
              "refused: click frmTrayIcon.Nothing\nrefused: minimize Form2\n");
}

TEST_F(ScenarioDriver, TheEndOfTheProgramIsPrintedAndEndsTheReading) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Closing Form1 saves and ends the program at the time waited so far. Had the reading gone on,
    // frobnicate would have given exit code 2.
    const ScenarioResult result =
        run_scenario("start\nwait 1234\nclosebox Form1\nfrobnicate\nexpect time \"0\"\n");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "ended at 1234 ms\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(ScenarioDriver, TheEndOfTheScenarioExits0WhetherTheProgramRunsOrNot) {
    EXPECT_EQ(run_scenario("").exit_code, 0);
    EXPECT_EQ(run_scenario("# nothing\n\n").exit_code, 0);
    EXPECT_EQ(run_scenario("start\n").exit_code, 0);  // the message box is still open
    // None of these runs gets past the first-run box, so no settings file has been written.
    EXPECT_FALSE(ini_exists());
}

TEST_F(ScenarioDriver, LinesMayHaveBlanksTabsAndCrLfAroundThem) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Blanks and tabs are dropped around and between the words but kept inside the quotes: the
    // caption is compared with its leading blank.
    const ScenarioResult result = run_scenario(
        "\t start \r\n  wait\t500  \r\n\texpect\tForm1.Caption \" 0 Mb\"\r\n  # x\r\n"
        "print  time\r\n");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "time = \"500\"\n");
}

TEST_F(ScenarioDriver, SwapTakesSixtyFourBitFigures) {
    write_ini(" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // The largest 64-bit figure, 2^64 - 1, divided by 2^20 falls short of 2^44 by less than a
    // double can show at that size, so the caption gives 2^44 itself, 17592186044416.
    const ScenarioResult result = run_scenario(
        "swap 18446744073709551615 0\nstart\nwait 500\n"
        "expect Form1.Caption \" 17592186044416 Mb\"\n");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

// TEXT as the language quotes it.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Only quotes and backslashes are escaped, so ADD "" becomes "ADD \"\"". A text with CR or
        // LF would break the scenario line in two; the values passed here have neither.
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out + "\"";
}

struct ExpressionCase {
    const char* expression;
    const char* value;
};

TEST_F(ScenarioDriver, AnswersEveryExpression) {
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 1 \r\n 0 \r\n");
    // 12,345,678 bytes are in use, 11.7 Mb after rounding down, which lies between the records 3.2
    // and 48.5 and so leaves them alone. The first wait takes a sample, minimizing adds the icon
    // with an empty tip, and the second wait changes the tip: two shell entries. tray 516 leaves
    // the menu open for the expectations.
    std::string scenario =
        "swap 112345678 100000000\nstart\nwait 500\nminimize Form1\nwait 500\ntray 516\n";
    // An index past the last shell entry gives an empty text, not an error. Form1.X has no value
    // yet, so it shows as 0 while its Type says unset; marqueeOn shows the same 0 but was read
    // from the file as a double.
    const ExpressionCase cases[] = {
        {"time", "1000"},
        {"ended", "False"},
        {"modal", ""},
        {"msgbox", ""},
        {"menu", "&About|-|&Restore|&Close"},
        {"tray.Icons", "1"},
        {"tray.Tip", " 11.7 Mb"},
        {"shell.Count", "2"},
        {"shell.0", "ADD \"\""},
        {"shell.1", "MODIFY \" 11.7 Mb\""},
        {"shell.2", ""},
        {"frmTrayIcon.IconIsOn", "True"},
        {"frmTrayIcon.Loaded", "True"},
        {"frmTrayIcon.Visible", "False"},
        {"frmTrayIcon.Caption", " 11.7 Mb"},
        {"Form1.Loaded", "True"},
        {"Form1.Visible", "False"},
        {"Form1.WindowState", "1"},
        {"Form1.Caption", " 11.7 Mb"},
        {"Form1.Left", "1365"},
        {"Form1.Top", "2190"},
        {"Form1.Width", "3990"},
        {"Form1.Height", "1320"},
        {"Form1.Label1.Caption", "Minimum Size:  11.7 Mb    Maximum Size:  11.7 Mb"},
        {"Form1.Frame2.Width", "265"},
        {"Form1.SwapSize", " 11.7"},
        {"Form1.SwapSize.Type", "double"},
        {"Form1.minSize", " 11.7"},
        {"Form1.maxSize", " 11.7"},
        {"Form1.absminSize", " 3.2"},
        {"Form1.absmaxSize", " 48.5"},
        {"Form1.marqueeOn", " 0"},
        {"Form1.marqueeOn.Type", "double"},
        {"Form1.IconMode", " 1"},
        {"Form1.X", " 0"},
        {"Form1.X.Type", "unset"},
        {"Form2.Loaded", "False"},
        {"Form2.Visible", "False"},
        {"Form2.Check1.Value", "0"},
        {"Form3.Loaded", "False"},
        {"Form3.List1.Count", "0"},
    };
    for (const auto& c : cases) {
        // All the expectations share one run, and none of them moves the time or closes the menu.
        // The first that fails ends the run, so a wrong value further down shows up only once the
        // earlier ones are right.
        scenario += std::string("expect ") + c.expression + " " + quoted(c.value) + "\n";
    }
    const ScenarioResult result = run_scenario(scenario);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(ScenarioDriver, AnswersTheModalWindowsAndTheirLists) {
    write_ini(" 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // The commands after the click on Command1 are read while Form3 is open as the modal window.
    // List items count from 0, so 21 is the last of the 22 and item 22 gives an empty text.
    const ScenarioResult result = run_scenario(
        "start\nclick Form1.Frame2\nclick Form1.Command1\n"
        "expect modal \"Form3\"\nexpect Form3.List1.Count \"22\"\n"
        "expect Form3.List1.21 \"Freely distributable; no warranty.\"\n"
        "expect Form3.List1.22 \"\"\nexpect Form3.Visible \"True\"\n"
        "expect Form3.Command1.Caption \"Okay\"\n");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace tarnlow::testing
