// tarnlow-sim: runs the whole program on the simulated platform, driven by a scenario read
// from the file named by its one argument, or from standard input.
#include <fstream>
#include <iostream>

#include "tools/tarnlow_sim/scenario_runner.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: tarnlow-sim [SCENARIO]\n";
        return tarnlow::scenario::exit_bad_scenario;
    }
    std::ifstream file;
    if (argc == 2) {
        file.open(argv[1], std::ios::binary);
        if (!file) {
            std::cerr << "tarnlow-sim: cannot open " << argv[1] << '\n';
            return tarnlow::scenario::exit_bad_scenario;
        }
    }
    std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;
    tarnlow::scenario::ScenarioRunner runner(in, std::cout, std::cerr);
    return runner.run();
}
