/*
 * Plays a scenario against the program on a simulated platform, with the runner itself as the
 * platform's source of input. Commands are first read by the loop in run(); after "start" the
 * program runs inside execute(), and the platform calls next() whenever the program waits, so
 * later commands execute deep within the program's own call stack. That is why a run ends by
 * exception: Finished or sim::ProgramEnded unwinds all those frames back to run(), which turns it
 * into the exit code.
 */
#include "tools/tarnlow_sim/scenario_runner.h"

#include <istream>
#include <ostream>

#include "tools/tarnlow_sim/scenario_text.h"

namespace tarnlow::scenario {
namespace {

// Ends the reading of the scenario with an exit code. Not a std::exception: it passes through
// the program's own handlers untouched.
struct Finished {
    int exit_code;
};

}  // namespace

// The program is built on sim_, so sim_ must stay declared before app_ in the class. The input is
// connected last, when the members that next() uses all exist.
ScenarioRunner::ScenarioRunner(std::istream& in, std::ostream& out, std::ostream& err)
    : in_(in), out_(out), err_(err), app_(std::make_unique<Application>(sim_)) {
    sim_.set_input(this);
}

// The program is destroyed first, while the platform it refers to still exists and still has its
// input. Only then is the platform's pointer to this object cleared.
ScenarioRunner::~ScenarioRunner() {
    app_.reset();
    sim_.set_input(nullptr);
}

int ScenarioRunner::run() {
    try {
        // The loop has no exit of its own; only the two exceptions caught below end it normally.
        for (;;) {
            next();
        }
    } catch (const sim::ProgramEnded&) {
        // The exit code speaks of the scenario, not of the program: a failure is reported on err_,
        // and the run still returns exit_ok.
        if (!sim_.failure().empty()) {
            err_ << "tarnlow-sim: the program failed: " << sim_.failure() << '\n';
        }
        out_ << "ended at " << sim_.now() << " ms\n";
        out_.flush();
        return exit_ok;
    } catch (const Finished& finished) {
        out_.flush();
        return finished.exit_code;
    }
}

// Being noreturn, it lets callers dereference an optional right after their check.
void ScenarioRunner::fail_scenario(const std::string& reason) const {
    err_ << "tarnlow-sim: line " << line_number_ << ": " << reason << '\n';
    throw Finished{exit_bad_scenario};
}

// Carries out exactly one command per call. Blank and # lines are skipped but counted, so reported
// numbers match the scenario's lines. When the input runs out the run ends with exit_ok, even if
// the program is still running.
void ScenarioRunner::next() {
    std::string line;
    while (std::getline(in_, line)) {
        ++line_number_;
        const std::string command = trim(line);
        if (command.empty() || command.front() == '#') {
            continue;
        }
        execute(command);
        return;
    }
    throw Finished{exit_ok};
}

// Keeps two outcomes apart: a malformed command ends the run through fail_scenario, while a
// well-formed one that cannot be done at this moment is printed as refused and the scenario goes
// on.
void ScenarioRunner::execute(const std::string& line) {
    const auto [verb, rest] = split_word(line);
    bool accepted = true;
    if (verb == "swap") {
        // Whatever follows the first number must be one number: "swap 1 2 3" leaves "2 3" for the
        // second, which does not parse.
        const auto [total_text, avail_text] = split_word(rest);
        const auto total = parse_number<std::uint64_t>(total_text);
        const auto avail = parse_number<std::uint64_t>(trim(avail_text));
        if (!total || !avail) {
            fail_scenario("swap takes two unsigned decimal byte counts");
        }
        sim_.set_memory_status({*total, *avail});
    } else if (verb == "start") {
        if (!rest.empty())
            fail_scenario("start takes no argument");
        if (started_) {
            accepted = false;
        } else {
            // Set before run(), because further commands are read inside that call and a second
            // "start" among them must be refused.
            started_ = true;
            sim_.start_clock();
            app_->run();
        }
    } else if (verb == "wait") {
        const auto ms = parse_number<std::uint64_t>(rest);
        if (!ms)
            fail_scenario("wait takes a whole number of milliseconds");
        sim_.advance(*ms);
    } else if (verb == "click") {
        // Splits at the first dot, so any later dot stays in the control's name.
        const auto dot = rest.find('.');
        if (dot == std::string::npos || rest.find(' ') != std::string::npos) {
            fail_scenario("click takes FORM.CONTROL");
        }
        accepted = sim_.click(rest.substr(0, dot), rest.substr(dot + 1));
    } else if (verb == "closebox" || verb == "minimize" || verb == "restore") {
        if (rest.empty() || rest.find(' ') != std::string::npos) {
            fail_scenario(verb + " takes a window name");
        }
        accepted = verb == "closebox"   ? sim_.press_close_box(rest)
                   : verb == "minimize" ? sim_.minimize(rest)
                                        : sim_.restore(rest);
    } else if (verb == "tray") {
        const auto code = parse_number<int>(rest);
        if (!code)
            fail_scenario("tray takes a mouse code");
        accepted = sim_.tray_notify(*code);
    } else if (verb == "menu") {
        if (rest.empty() || rest.find(' ') != std::string::npos) {
            fail_scenario("menu takes an item name or -");
        }
        accepted = sim_.choose_menu_item(rest);
    } else if (verb == "ok" || verb == "retry" || verb == "cancel") {
        if (!rest.empty())
            fail_scenario(verb + " takes no argument");
        accepted = verb == "ok"      ? sim_.press_ok()
                   : verb == "retry" ? sim_.press_button(platform::MessageBoxChoice::retry)
                                     : sim_.press_button(platform::MessageBoxChoice::cancel);
    } else if (verb == "print") {
        if (rest.empty() || rest.find(' ') != std::string::npos) {
            fail_scenario("print takes one expression");
        }
        const auto value = evaluate(rest);
        if (!value)
            fail_scenario("unknown expression: " + rest);
        out_ << rest << " = \"" << escape(*value) << "\"\n";
    } else if (verb == "expect") {
        // The expression ends at the first blank, but the quoted text keeps its own: expect
        // Form1.Caption "a b" compares with a b.
        const auto [expression, text] = split_word(rest);
        const auto expected = unquote(text);
        if (expression.empty() || !expected) {
            fail_scenario("expect takes an expression and a double-quoted text");
        }
        const auto value = evaluate(expression);
        if (!value)
            fail_scenario("unknown expression: " + expression);
        // The comparison is exact, and the first mismatch ends the run. Both texts are escaped, so
        // a difference in line ends shows up as \r or \n on the one line printed.
        if (*value != *expected) {
            out_ << "FAIL line " << line_number_ << ": " << expression << " = \"" << escape(*value)
                 << "\", expected \"" << escape(*expected) << "\"\n";
            throw Finished{exit_expect_failed};
        }
    } else {
        fail_scenario("unknown command: " + verb);
    }
    // A refusal leaves the exit code alone; it only appears in the output.
    if (!accepted) {
        out_ << "refused: " << line << '\n';
    }
}

}  // namespace tarnlow::scenario
