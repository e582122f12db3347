// The Linux memory source agrees with what the kernel shows in /proc/meminfo.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/linux/swap_meter.h"

namespace {

// SwapTotal and SwapFree in bytes, as /proc/meminfo shows them in kB.
std::map<std::string, std::uint64_t> meminfo_swap() {
    std::ifstream file("/proc/meminfo");
    std::map<std::string, std::uint64_t> figures;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kilobytes = 0;
        fields >> key >> kilobytes;
        if (key == "SwapTotal:" || key == "SwapFree:") {
            figures[key] = kilobytes * 1024;
        }
    }
    return figures;
}

TEST(SwapMeter, AgreesWithProcMeminfo) {
    const auto before = meminfo_swap();
    const auto status = tarnlow::linux_system::read_swap_status();
    const auto after = meminfo_swap();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(status.total_page_file, before.at("SwapTotal:"));
    EXPECT_EQ(status.total_page_file, after.at("SwapTotal:"));
    // Free swap may move between the reads: it must lie between them, within a page of rounding.
    const auto low = std::min(before.at("SwapFree:"), after.at("SwapFree:"));
    const auto high = std::max(before.at("SwapFree:"), after.at("SwapFree:"));
    EXPECT_GE(status.avail_page_file + 4096, low);
    EXPECT_LE(status.avail_page_file, high + 4096);
    EXPECT_LE(status.avail_page_file, status.total_page_file);
}

}  // namespace
