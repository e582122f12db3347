// A test shim loaded with LD_PRELOAD: it makes sysinfo() report the swap figures a test chose,
// so the real programs show real, changing figures on a machine that has no swap at all.
//
// TARNLOW_SWAP_FILE names a file holding "USED_MB" or "USED_MB TOTAL_MB" (decimal figures with
// a point, e.g. "1234.5"), or "fail" (the call fails with EIO) or "over" (more free swap than
// in total). It is read on every call, so a test changes the figures while the program runs
// by renaming a new file over it. Without the variable, or when the file cannot be read, the
// real figures pass through unchanged.
#include <dlfcn.h>
#include <sys/sysinfo.h>

#include <cerrno>
#include <cstdint>

#include "tests/e2e/swap_shim/chosen_figures.h"

namespace {

using SysinfoFunction = int (*)(struct sysinfo*);

// The smallest byte count that shows as exactly `tenths` tenths of a megabyte.
std::uint64_t bytes_of(std::uint64_t tenths) {
    return (tenths * 1048576 + 9) / 10;
}

enum class Chosen { none, figures, fail, over };

Chosen chosen_figures(std::uint64_t& used, std::uint64_t& total) {
    tarnlow::shim::ChosenTenths chosen;
    if (!tarnlow::shim::read_chosen_tenths(chosen)) {
        return Chosen::none;
    }
    if (chosen.fail || chosen.over) {
        return chosen.fail ? Chosen::fail : Chosen::over;
    }
    used = bytes_of(chosen.used);
    total = chosen.has_total ? bytes_of(chosen.total) : used + (1ULL << 30);
    if (total < used) {
        total = used;
    }
    return Chosen::figures;
}

}  // namespace

extern "C" int sysinfo(struct sysinfo* info) {
    static const auto real = reinterpret_cast<SysinfoFunction>(dlsym(RTLD_NEXT, "sysinfo"));
    const int result = real != nullptr ? real(info) : -1;
    std::uint64_t used = 0;
    std::uint64_t total = 0;
    const Chosen chosen = result == 0 ? chosen_figures(used, total) : Chosen::none;
    if (chosen == Chosen::none) {
        return result;
    }
    if (chosen == Chosen::fail) {
        errno = EIO;
        return -1;
    }
    const std::uint64_t unit = info->mem_unit == 0 ? 1 : info->mem_unit;
    if (chosen == Chosen::over) {
        info->totalswap = static_cast<decltype(info->totalswap)>((1ULL << 30) / unit);
        info->freeswap = static_cast<decltype(info->freeswap)>((1ULL << 31) / unit);
        return 0;
    }
    // Free swap rounded down, so used swap is never less than the figure chosen.
    info->totalswap = static_cast<decltype(info->totalswap)>(total / unit);
    info->freeswap = static_cast<decltype(info->freeswap)>((total - used) / unit);
    return 0;
}
