// Twips to pixels, and the timer grid's arithmetic.
#include <gtest/gtest.h>

#include "platform/qt/timer.h"
#include "platform/qt/window.h"

namespace tarnlow::qt {
namespace {

struct PixelCase {
    double twips_per_pixel;
    platform::Rect twips;
    QRect pixels;
};

TEST(Units, ConvertsBoundsByTheScreensTwipsPerPixel) {
    const PixelCase cases[] = {
        // 96 dpi: the main window collapsed and expanded, a status line, the button panel.
        {15, {1365, 2190, 3990, 1320}, QRect(91, 146, 266, 88)},
        {15, {1365, 2190, 3990, 1935}, QRect(91, 146, 266, 129)},
        {15, {120, 240, 3645, 255}, QRect(8, 16, 243, 17)},
        {15, {0, 840, 3975, 615}, QRect(0, 56, 265, 41)},
        // 120 dpi: edges are rounded each, so touching controls still touch.
        {12, {0, 840, 3975, 615}, QRect(0, 70, 331, 51)},
        {12, {0, 0, 3975, 855}, QRect(0, 0, 331, 71)},
        // 144 dpi: halves round away from zero.
        {10, {5, 5, 1930, 15}, QRect(1, 1, 193, 1)},
    };
    for (const auto& c : cases) {
        const Units units{c.twips_per_pixel, c.twips_per_pixel};
        EXPECT_EQ(units.pixels(c.twips), c.pixels)
            << c.twips_per_pixel << " twips/px, " << c.twips.left << "," << c.twips.top << " "
            << c.twips.width << "x" << c.twips.height;
    }
}

constexpr std::int64_t ms = 1'000'000;

TEST(TimerGrid, IndexesOfGridPoints) {
    struct Case {
        std::int64_t elapsed;
        std::int64_t last;
        std::int64_t next;
    };
    const Case cases[] = {
        {0, 0, 1},         {499 * ms, 0, 1}, {500 * ms, 1, 2}, {500 * ms + 1, 1, 2},
        {1250 * ms, 2, 3}, {-5 * ms, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid::last_index(c.elapsed, 500 * ms), c.last) << c.elapsed;
        EXPECT_EQ(grid::next_index(c.elapsed, 500 * ms), c.next) << c.elapsed;
    }
}

TEST(TimerGrid, WaitIsRoundedUpSoATimerNeverFiresEarly) {
    struct Case {
        std::int64_t interval;
        std::int64_t index;
        std::int64_t elapsed;
        int wait_ms;
    };
    const Case cases[] = {
        {500 * ms, 1, 0, 500},         {500 * ms, 1, ms / 2, 500}, {500 * ms, 1, 499 * ms + 1, 1},
        {500 * ms, 1, 500 * ms, 0},    {500 * ms, 1, 600 * ms, 0}, {500 * ms, 3, 1250 * ms, 250},
        {100 * ms, 13, 1234 * ms, 66},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid::milliseconds_until(c.index, c.elapsed, c.interval), c.wait_ms)
            << c.index << " at " << c.elapsed;
    }
}

}  // namespace
}  // namespace tarnlow::qt
