// One sampling tick of the whole program on the simulated platform, figures unchanged: the
// cost the monitor adds to the system every half second, beside the memory read itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sim/sim_platform.h"
#include "windows/application.h"
#include "windows/main_window.h"

namespace {

// Runs the program in a directory of its own with a settings file, so it starts straight in.
class BenchDirectory {
public:
    BenchDirectory() : old_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() / "tarnlow-bench";
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
        std::ofstream(path_ / "tarnlow.ini", std::ios::binary) << " 3.2 \r\n 48.5 \r\n 0 \r\n 0 \r\n 0 \r\n";
    }
    ~BenchDirectory() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

void BM_SamplingTickUnchanged(benchmark::State& state) {
    BenchDirectory directory;
    tarnlow::sim::SimPlatform sim;
    sim.set_memory_status({112345678, 100000000});
    tarnlow::Application app(sim);
    app.form1().show();
    sim.advance(500);  // the first tick builds the texts
    for (auto _ : state) {
        sim.advance(500);  // one sampling tick; the asleep ticker's grid points pass by
    }
    benchmark::DoNotOptimize(app.form1().figures.SwapSize);
}
BENCHMARK(BM_SamplingTickUnchanged);

void BM_SamplingTickChanging(benchmark::State& state) {
    BenchDirectory directory;
    tarnlow::sim::SimPlatform sim;
    tarnlow::Application app(sim);
    app.form1().show();
    std::uint64_t used = 12345678;
    for (auto _ : state) {
        used = used * 1103515245u % 4000000000u;
        sim.set_memory_status({8000000000u, 8000000000u - used});
        sim.advance(500);
    }
}
BENCHMARK(BM_SamplingTickChanging);

}  // namespace
