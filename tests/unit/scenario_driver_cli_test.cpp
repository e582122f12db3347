// tarnlow-sim as a command: the scenario from the file named by its one argument, or from
// standard input when there is none.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/unit/harness.h"

namespace tarnlow::testing {
namespace {

class ScenarioDriverCommand : public InTempDir {
  protected:
    void SetUp() override {
        InTempDir::SetUp();
        // Built beside this test program: build/tests/ and build/tools/tarnlow_sim/.
        sim_ = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
               "tools" / "tarnlow_sim" / "tarnlow-sim";
        if (!std::filesystem::exists(sim_)) {
            GTEST_SKIP() << "tarnlow-sim is not at " << sim_;
        }
    }

    // Runs the shell command line with "SIM" replaced by the driver; returns its exit code.
    int run(const std::string& arguments_and_redirections) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
        std::string command = "'";
        command.append(sim_.string()).append("' ").append(arguments_and_redirections);
        command.append(" >out.txt 2>err.txt");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string file(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path sim_;
};

TEST_F(ScenarioDriverCommand, ReadsTheNamedFile) {
    std::ofstream("run.scn") << "swap 112345678 100000000\nstart\nok\nwait 500\n"
                                "print Form1.Caption\n";
    EXPECT_EQ(run("run.scn"), 0);
    EXPECT_EQ(file("out.txt"), "Form1.Caption = \" 11.7 Mb\"\n");
}

TEST_F(ScenarioDriverCommand, ReadsStandardInputWithoutAnArgument) {
    std::ofstream("run.scn") << "print time\nexpect time \"1\"\n";
    EXPECT_EQ(run("<run.scn"), 1);
    EXPECT_EQ(file("out.txt"), "time = \"0\"\nFAIL line 2: time = \"0\", expected \"1\"\n");
}

TEST_F(ScenarioDriverCommand, WorksInTheCurrentDirectory) {
    std::ofstream("run.scn") << "start\nok\nclick Form2.Command1\nclosebox Form1\n";
    EXPECT_EQ(run("run.scn"), 0);
    EXPECT_EQ(file("out.txt"), "ended at 0 ms\n");
    EXPECT_EQ(read_ini(), " 100000 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

TEST_F(ScenarioDriverCommand, AMissingFileOrTwoArgumentsExitWith2) {
    EXPECT_EQ(run("no-such.scn"), 2);
    EXPECT_NE(file("err.txt").find("no-such.scn"), std::string::npos);
    std::ofstream("run.scn") << "print time\n";
    EXPECT_EQ(run("run.scn run.scn"), 2);
    EXPECT_EQ(file("out.txt"), "");
}

}  // namespace
}  // namespace tarnlow::testing
