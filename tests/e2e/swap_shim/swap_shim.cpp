// A test shim loaded with LD_PRELOAD: it makes sysinfo() report the swap figures a test chose,
// so the real programs show real, changing figures on a machine that has no swap at all.
//
// TARNLOW_SWAP_FILE names a file holding "USED_MB" or "USED_MB TOTAL_MB" (decimal figures with
// a point, e.g. "1234.5"). It is read on every call, so a test changes the figures while the
// program runs by renaming a new file over it. Without the variable, or when the file cannot
// be read, the real figures pass through unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

using SysinfoFunction = int (*)(struct sysinfo*);

// Tenths of a megabyte, read by hand: the program may have set a locale whose decimal mark
// is not a point, and strtod would follow it.
bool read_tenths(const char*& p, std::uint64_t& tenths) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    std::uint64_t whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    std::uint64_t tenth = 0;
    if (*p == '.') {
        ++p;
        if (*p >= '0' && *p <= '9') {
            tenth = static_cast<std::uint64_t>(*p - '0');
        }
        while (*p >= '0' && *p <= '9') {
            ++p;
        }
    }
    tenths = whole * 10 + tenth;
    return true;
}

// The smallest byte count that shows as exactly `tenths` tenths of a megabyte.
std::uint64_t bytes_of(std::uint64_t tenths) {
    return (tenths * 1048576 + 9) / 10;
}

bool chosen_figures(std::uint64_t& used, std::uint64_t& total) {
    const char* path = std::getenv("TARNLOW_SWAP_FILE");
    if (path == nullptr) {
        return false;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char text[128] = {};
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) {
        return false;
    }
    const char* p = text;
    std::uint64_t used_tenths = 0;
    if (!read_tenths(p, used_tenths)) {
        return false;
    }
    used = bytes_of(used_tenths);
    std::uint64_t total_tenths = 0;
    total = read_tenths(p, total_tenths) ? bytes_of(total_tenths) : used + (1ULL << 30);
    if (total < used) {
        total = used;
    }
    return true;
}

}  // namespace

extern "C" int sysinfo(struct sysinfo* info) {
    static const auto real = reinterpret_cast<SysinfoFunction>(dlsym(RTLD_NEXT, "sysinfo"));
    const int result = real != nullptr ? real(info) : -1;
    std::uint64_t used = 0;
    std::uint64_t total = 0;
    if (result != 0 || !chosen_figures(used, total)) {
        return result;
    }
    const std::uint64_t unit = info->mem_unit == 0 ? 1 : info->mem_unit;
    // Free swap rounded down, so used swap is never less than the figure chosen.
    info->totalswap = static_cast<decltype(info->totalswap)>(total / unit);
    info->freeswap = static_cast<decltype(info->freeswap)>((total - used) / unit);
    return 0;
}
