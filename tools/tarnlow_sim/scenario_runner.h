// tarnlow-sim's reader of scenarios: one command a line, each read when the program waits for
// an event, turned into the user's and the system's doings on the simulated platform.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/sim/sim_platform.h"
#include "windows/application.h"

namespace tarnlow::scenario {

// Exit codes of a run.
inline constexpr int exit_ok = 0;
inline constexpr int exit_expect_failed = 1;
inline constexpr int exit_bad_scenario = 2;

class ScenarioRunner final : public sim::Input {
  public:
    ScenarioRunner(std::istream& in, std::ostream& out, std::ostream& err);
    ~ScenarioRunner();

    // Runs the scenario to its end, or to the program's end; returns the exit code.
    int run();

    // Reads and carries out the next command.
    void next() override;

  private:
    void execute(const std::string& line);
    // The value of an expression as text; nullopt for an expression it does not know.
    std::optional<std::string> evaluate(const std::string& expression) const;
    [[noreturn]] void fail_scenario(const std::string& reason) const;

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    sim::SimPlatform sim_;
    std::unique_ptr<Application> app_;
    bool started_ = false;
    int line_number_ = 0;
};

}  // namespace tarnlow::scenario
