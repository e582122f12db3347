// The Linux memory read beside a bare sysinfo(2) call, which is the floor, and beside reading
// /proc/meminfo, which is what a text-parsing reader would cost.
#include <benchmark/benchmark.h>
#include <sys/sysinfo.h>

#include <fstream>
#include <string>

#include "platform/linux/swap_meter.h"

namespace {

void BM_SysinfoFloor(benchmark::State& state) {
    struct sysinfo info {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(sysinfo(&info));
    }
}
BENCHMARK(BM_SysinfoFloor);

void BM_ReadSwapStatus(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnlow::linux_system::read_swap_status());
    }
}
BENCHMARK(BM_ReadSwapStatus);

void BM_ProcMeminfo(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream file("/proc/meminfo");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ProcMeminfo);

}  // namespace
