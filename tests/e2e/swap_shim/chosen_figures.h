// The figures a test chose for the swap shims (the Linux programs' sysinfo shim and Wine's
// /proc/meminfo shim), in tenths of a megabyte: TARNLOW_SWAP_FILE names a file holding
// "USED_MB" or "USED_MB TOTAL_MB", decimals with a point. It is read on every call, so a test
// changes the figures while the program runs. Two words stand for figures no system should
// give, for the sysinfo shim: "fail" (the call fails) and "over" (more free than in total).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tarnlow::shim {

struct ChosenTenths {
    std::uint64_t used = 0;
    std::uint64_t total = 0;
    bool has_total = false;
    bool fail = false;  // "fail"
    bool over = false;  // "over"
};

// Tenths of a megabyte, read by hand: the program may have set a locale whose decimal mark
// is not a point, and strtod would follow it.
inline bool read_tenths(const char*& p, std::uint64_t& tenths) {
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

// False without the variable, or when the file cannot be read: the real figures then stand.
inline bool read_chosen_tenths(ChosenTenths& chosen) {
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
    if (text[0] == 'f' && text[1] == 'a' && text[2] == 'i' && text[3] == 'l') {
        chosen.fail = true;
        return true;
    }
    if (text[0] == 'o' && text[1] == 'v' && text[2] == 'e' && text[3] == 'r') {
        chosen.over = true;
        return true;
    }
    if (!read_tenths(p, chosen.used)) {
        return false;
    }
    chosen.has_total = read_tenths(p, chosen.total);
    return true;
}

}  // namespace tarnlow::shim
