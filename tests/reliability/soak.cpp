// A day of use on the simulated platform, in virtual time: the ticker on, the figures changing at
// every sample, new records every minute, and the window going to the tray and back every
// minute. The heap in use at the end must equal the heap in use after the first minute.
//
// usage: soak [HOURS]   (default 24)
// Exit 0 when the run survived with no growth, 1 otherwise.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/sim/sim_platform.h"
#include "windows/application.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNLOW_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNLOW_SOAK_ASAN 1
#endif
#endif

#if defined(TARNLOW_SOAK_ASAN)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;
using tarnlow::sim::SimPlatform;

constexpr std::uint64_t tick_ms = 500;
constexpr std::uint64_t ticks_per_minute = 60'000 / tick_ms;
constexpr std::uint64_t total_page_file = 16ull << 30;
// The settings the run starts from: records 500 and 500, window normal, tray and ticker on.
const std::string start_settings = " 500 \r\n 500 \r\n 0 \r\n 1 \r\n 1 \r\n";

// Bytes the program holds on the heap now.
std::size_t heap_in_use() {
#if defined(TARNLOW_SOAK_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

// Page file in use, in tenths of a megabyte, at sample `tick` of minute `minute`: a spread of
// figures between 200 and 800 Mb that differs at every sample, with one new record minimum and
// one new record maximum every minute.
std::uint64_t tenths_at(std::uint64_t minute, std::uint64_t tick) {
    if (tick == 17) {
        return 1999 - minute;  // 199.9 Mb, then a tenth lower every minute
    }
    if (tick == 71) {
        return 8001 + minute;  // 800.1 Mb, then a tenth higher every minute
    }
    return 2000 + (minute * ticks_per_minute + tick) * 7919 % 6000;
}

// The used bytes that the sampler turns into exactly `tenths` / 10 Mb.
std::uint64_t bytes_for(std::uint64_t tenths) {
    return tenths * 104'858;  // just above tenths * 1 MiB / 10, short of the next tenth
}

// The display text of tenths / 10 Mb: " 56", " 56.1".
std::string figure_text(std::uint64_t tenths) {
    // Appended, not "literal" + string: GCC 12 warns falsely (-Wrestrict) on that.
    std::string text = " ";
    text += std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += std::to_string(tenths % 10);
    }
    return text;
}

class Soak final : public tarnlow::sim::Input {
  public:
    Soak(SimPlatform& sim, std::uint64_t minutes) : sim_(sim), minutes_(minutes) {}

    // The program waits at the top level: one more sample's worth of the day.
    void next() override {
        if (minute_ == minutes_) {
            end_heap_ = heap_in_use();
            shell_calls_ += sim_.shell_log().size();
            sim_.press_close_box("Form1");  // saves and ends the program
            fail("the close box did not end the program");
        }
        if (tick_ == 0) {
            shell_calls_ += sim_.shell_log().size();
            sim_.clear_shell_log();  // the simulated shell's own record, not the program's
            expect(sim_.minimize("Form1"), "the window could not be minimized");
            expect(!sim_.find_window("Form1")->visible && sim_.tray_icons().size() == 1,
                   "minimizing did not put the window in the tray");
            ++trips_;
        } else if (tick_ == ticks_per_minute / 2) {
            expect(sim_.tray_notify(513), "the tray icon was not there to click");
            expect(sim_.find_window("Form1")->visible && sim_.tray_icons().empty(),
                   "a click on the icon did not bring the window back");
        }
        last_tenths_ = tenths_at(minute_, tick_);
        const std::uint64_t used = bytes_for(last_tenths_);
        sim_.set_memory_status({total_page_file, total_page_file - used});
        sim_.advance(tick_ms);
        ++samples_;
        expect(sim_.find_window("Form1")->caption.size() >= 136, "the ticker is not running");
        if (tick_ < ticks_per_minute / 2) {
            expect(!sim_.tray_icons().empty() &&
                       sim_.tray_icons().front().tip == figure_text(last_tenths_) + " Mb",
                   "the tray tooltip does not show the last sample");
        }
        if (++tick_ == ticks_per_minute) {
            tick_ = 0;
            if (++minute_ == 1) {
                first_minute_heap_ = heap_in_use();
            }
        }
    }

    void report(std::uint64_t hours) const {
        std::cout << "soak: " << hours << " virtual hours: " << samples_ << " sampling ticks, "
                  << sim_.now() / 100 << " ticker ticks, " << trips_
                  << " trips to the tray and back, " << shell_calls_ << " shell calls\n";
        std::cout << "soak: heap in use after the first virtual minute " << first_minute_heap_
                  << " bytes, at the end " << end_heap_ << " bytes\n";
    }

    std::size_t first_minute_heap() const { return first_minute_heap_; }
    std::size_t end_heap() const { return end_heap_; }
    std::uint64_t minutes() const { return minutes_; }

  private:
    [[noreturn]] static void fail(const std::string& what) {
        std::cerr << "soak: " << what << '\n';
        std::exit(1);
    }
    void expect(bool ok, const std::string& what) const {
        if (!ok) {
            fail(what + " (virtual minute " + std::to_string(minute_) + ", sample " +
                 std::to_string(tick_) + ")");
        }
    }

    SimPlatform& sim_;
    std::uint64_t minutes_;
    std::uint64_t minute_ = 0;
    std::uint64_t tick_ = 0;
    std::uint64_t samples_ = 0;
    std::uint64_t trips_ = 0;
    std::uint64_t shell_calls_ = 0;
    std::uint64_t last_tenths_ = 0;
    std::size_t first_minute_heap_ = 0;
    std::size_t end_heap_ = 0;
};

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t hours = argc > 1 ? std::stoull(argv[1]) : 24;
    if (hours == 0) {
        std::cerr << "usage: soak [HOURS]\n";
        return 2;
    }
    char pattern[] = "/tmp/tarnlow-soak-XXXXXX";
    if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) {
        std::cerr << "soak: no working directory\n";
        return 1;
    }
    { std::ofstream(fs::path(pattern) / "tarnlow.ini", std::ios::binary) << start_settings; }

    const std::uint64_t minutes = hours * 60;
    SimPlatform sim;
    Soak soak(sim, minutes);
    bool ended = false;
    {
        tarnlow::Application application(sim);
        sim.set_input(&soak);
        try {
            application.run();
        } catch (const tarnlow::sim::ProgramEnded&) {
            ended = true;
        }
        sim.set_input(nullptr);
    }
    soak.report(hours);

    // The records of the day: the lowest and highest samples, and the window saved as normal.
    const std::uint64_t last = minutes - 1;
    const std::string expected = figure_text(1999 - last) + " \r\n" + figure_text(8001 + last) +
                                 " \r\n 0 \r\n 1 \r\n 1 \r\n";
    const std::string saved = read_all(fs::path(pattern) / "tarnlow.ini");
    fs::remove_all(pattern);

    bool ok = true;
    if (!ended) {
        std::cout << "soak: FAILED, the program did not end at the close box\n";
        ok = false;
    }
    if (saved != expected) {
        std::cout << "soak: FAILED, tarnlow.ini holds \"" << saved << "\", expected \"" << expected
                  << "\"\n";
        ok = false;
    }
    if (soak.end_heap() != soak.first_minute_heap()) {
        std::cout << "soak: FAILED, the heap in use changed by "
                  << static_cast<long long>(soak.end_heap()) -
                         static_cast<long long>(soak.first_minute_heap())
                  << " bytes\n";
        ok = false;
    }
    std::cout << (ok ? "soak: survived: records saved, heap in use unchanged\n" : "");
    return ok ? 0 : 1;
}
