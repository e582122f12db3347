// Twips to pixels, and the timer wake-up's rounding.
#include <gtest/gtest.h>

#include <chrono>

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

TEST(TimerWakeUp, IsRoundedUpSoItNeverComesBeforeTheTick) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    struct Case {
        nanoseconds due;
        nanoseconds now;
        int wait_ms;
    };
    const Case cases[] = {
        {milliseconds(500), nanoseconds(0), 500},
        {milliseconds(500), nanoseconds(500'000), 500},
        {milliseconds(500), milliseconds(499) + nanoseconds(1), 1},
        {milliseconds(500), milliseconds(500), 0},
        {milliseconds(500), milliseconds(600), 0},
        {milliseconds(1300), milliseconds(1234), 66},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(milliseconds_until(c.due, c.now), c.wait_ms)
            << c.due.count() << " at " << c.now.count();
    }
}

}  // namespace
}  // namespace tarnlow::qt
