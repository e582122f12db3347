// A test shim loaded with LD_PRELOAD into Wine: it makes the page-file figures Windows programs
// get from GlobalMemoryStatusEx the ones a test chose, so tarnlow.exe shows real, changing
// figures under Wine on a machine without swap.
//
// Wine works those figures out, on Linux, from /proc/meminfo in the program's own (32-bit)
// process: the page file in use is the memory in use plus the swap in use, counted in whole
// pages. Opened through this shim, /proc/meminfo says that all the memory is available and
// that the swap in use is the figure in TARNLOW_SWAP_FILE (the same file the Linux programs'
// swap shim reads: "USED_MB" or "USED_MB TOTAL_MB", decimals with a point), rounded up to a
// whole page so that the program, which cuts to one decimal, shows exactly USED_MB. The file
// is read on every open. Without the variable, or when the file cannot be read, /proc/meminfo
// is the real one.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/e2e/swap_shim/chosen_figures.h"

namespace {

constexpr std::uint64_t memory_kb = 4ULL << 20;  // 4 GiB of memory, all of it available
constexpr std::uint64_t page_kb = 4;

// The smallest count of kilobytes, in whole pages, that shows as `tenths` tenths of a
// megabyte: a tenth is 102.4 kB, and a page (4 kB) is far less than that.
std::uint64_t kb_of(std::uint64_t tenths) {
    const std::uint64_t kb = (tenths * 1024 + 9) / 10;
    return (kb + page_kb - 1) / page_kb * page_kb;
}

bool chosen_figures(std::uint64_t& used_kb, std::uint64_t& total_kb) {
    tarnlow::shim::ChosenTenths chosen;
    if (!tarnlow::shim::read_chosen_tenths(chosen)) {
        return false;
    }
    used_kb = kb_of(chosen.used);
    total_kb = chosen.has_total ? kb_of(chosen.total) : used_kb + (1ULL << 20);
    if (total_kb < used_kb) {
        total_kb = used_kb;
    }
    return true;
}

bool is_meminfo(const char* path) {
    return path != nullptr && std::strcmp(path, "/proc/meminfo") == 0;
}

// The chosen figures as /proc/meminfo text, in a stream of its own; nullptr to open the
// real file.
FILE* chosen_meminfo() {
    std::uint64_t used_kb = 0;
    std::uint64_t total_kb = 0;
    if (!chosen_figures(used_kb, total_kb)) {
        return nullptr;
    }
    FILE* file = std::tmpfile();
    if (file == nullptr) {
        return nullptr;
    }
    std::fprintf(
        file,
        "MemTotal: %llu kB\nMemFree: %llu kB\nMemAvailable: %llu kB\n"
        "SwapTotal: %llu kB\nSwapFree: %llu kB\n",
        static_cast<unsigned long long>(memory_kb), static_cast<unsigned long long>(memory_kb),
        static_cast<unsigned long long>(memory_kb), static_cast<unsigned long long>(total_kb),
        static_cast<unsigned long long>(total_kb - used_kb));
    std::rewind(file);
    return file;
}

using OpenFile = FILE* (*)(const char*, const char*);

FILE* open_through(const char* name, const char* path, const char* mode) {
    if (is_meminfo(path)) {
        if (FILE* chosen = chosen_meminfo()) {
            return chosen;
        }
    }
    static OpenFile real_fopen = nullptr;
    static OpenFile real_fopen64 = nullptr;
    OpenFile& real = std::strcmp(name, "fopen") == 0 ? real_fopen : real_fopen64;
    if (real == nullptr) {
        real = reinterpret_cast<OpenFile>(dlsym(RTLD_NEXT, name));
    }
    return real != nullptr ? real(path, mode) : nullptr;
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
    return open_through("fopen", path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
    return open_through("fopen64", path, mode);
}
