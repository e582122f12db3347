// The display rule on the figures the monitor shows.
#include <benchmark/benchmark.h>

#include "monitor/number_text.h"

namespace {

void BM_DisplayText(benchmark::State& state) {
    // The four reals are whole tenths and take the write_tenths shortcut, where 0.5 becomes " .5";
    // the two integers go through write_whole.
    const tarnlow::MbValue figures[] = {
        tarnlow::MbValue::real(117 / 10.0), tarnlow::MbValue::real(1234.5),
        tarnlow::MbValue::int32(100000), tarnlow::MbValue::real(0.5),
        tarnlow::MbValue::real(2047.9), tarnlow::MbValue::int16(0)};
    char buffer[tarnlow::display_text_capacity];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnlow::display_text(figures[i], buffer));
        // DoNotOptimize covers only the returned length; this makes the characters in the buffer
        // count as used too, so their writes can't be dropped.
        benchmark::ClobberMemory();
        // One figure per iteration, so the reported time averages over the mix.
        i = (i + 1) % std::size(figures);
    }
}
BENCHMARK(BM_DisplayText);

void BM_DisplayTextGeneralReal(benchmark::State& state) {
    // A real that is not a tenth: the 15-significant-digit path.
    const tarnlow::MbValue value = tarnlow::MbValue::real(1363.9285714285713);
    char buffer[tarnlow::display_text_capacity];
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnlow::display_text(value, buffer));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisplayTextGeneralReal);

}  // namespace
