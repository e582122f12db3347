// The ticker text, its rotation and the offset's cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/marquee.h"

namespace tarnlow {
namespace {

// Gives all five figures the same value, so the length of the text is easy to work out: the fixed
// text plus five times the width of one figure.
Figures all(const MbValue& value) {
    Figures figures;
    figures.SwapSize = value;
    figures.minSize = value;
    figures.maxSize = value;
    figures.absminSize = value;
    figures.absmaxSize = value;
    return figures;
}

// Spelled out by hand, so that a changed label, blank or dash in the ticker shows up as a
// difference.
const std::string ten_text =
    " Current size:  10 Mb -- Minimum Size:  10 Mb  -- Maximum Size:  10 Mb  -- "
    "Record Min:  10 Mb  -- Record Max:  10 Mb >>";

TEST(TickerText, JoinsTheFiguresWithTheirSeparatorsAndFillsTo136) {
    // The fixed text has 104 characters and " 10" has three, so five figures give 104 + 15 = 119.
    // Filling to 136 then takes 17 blanks.
    ASSERT_EQ(ten_text.size(), 119u);
    EXPECT_EQ(ticker_text(all(MbValue::real(10))), ten_text + std::string(17, ' '));
    EXPECT_EQ(ticker_text(all(MbValue::int16(10))), ten_text + std::string(17, ' '));
}

TEST(TickerText, UnsetSampleShowsAsZero) {
    const std::string text = ticker_text(Figures{});
    EXPECT_EQ(text.substr(0, 23), " Current size:  0 Mb --");
    // A fresh Figures does not start at 0 throughout: its minimum shows as 100000 and its maximum
    // as 0.
    EXPECT_NE(text.find("Minimum Size:  100000 Mb  -- Maximum Size:  0 Mb  -- "),
              std::string::npos);
    EXPECT_EQ(text.size(), 136u);
}

TEST(TickerText, FillsOnlyUpTo135) {
    // The fixed text is 104 characters; the five figures make up the rest.
    Figures figures = all(MbValue::real(1234.5));  // " 1234.5": 7 characters each
    figures.absmaxSize = MbValue::int16(10);       // 28 + 3: T is 135, filled with one blank
    EXPECT_EQ(ticker_text(figures).size(), 136u);
    EXPECT_EQ(ticker_text(figures).back(), ' ');
    figures.absmaxSize = MbValue::int16(100);  // T is 136: nothing added
    EXPECT_EQ(ticker_text(figures).size(), 136u);
    // Position 130 of 136 starts the last six characters, so this proves that no blank follows the
    // text.
    EXPECT_EQ(ticker_text(figures).substr(130), " Mb >>");
    figures.absmaxSize = MbValue::real(1234.5);  // figures of 1000 or more with a decimal
    const std::string long_text = ticker_text(figures);
    // Five figures of 7 characters give 104 + 35 = 139: a text beyond 136 is neither cut nor
    // filled.
    EXPECT_EQ(long_text.size(), 139u);
    EXPECT_EQ(long_text.substr(long_text.size() - 6), " Mb >>");
}

TEST(TickerText, KeptTextFollowsEachFigure) {
    TickerText kept;
    Figures figures = all(MbValue::real(10));
    EXPECT_EQ(kept.of(figures), ticker_text(figures));
    // Changes one figure at a time and keeps the earlier changes, so a kept text that failed to
    // notice any one of the five would be stale in that round.
    for (MbValue Figures::*figure : {&Figures::SwapSize, &Figures::minSize, &Figures::maxSize,
                                     &Figures::absminSize, &Figures::absmaxSize}) {
        figures.*figure = MbValue::real((figures.*figure).number() + 1.5);
        EXPECT_EQ(kept.of(figures), ticker_text(figures));
    }
    EXPECT_EQ(kept.of(figures), ticker_text(figures));  // unchanged figures, the same text
}

TEST(RotateLeft, ShowsTheLastCharactersThenTheFirst) {
    const std::string text = "abcdef";
    EXPECT_EQ(rotate_left(text, MbValue()), "abcdef");
    EXPECT_EQ(rotate_left(text, MbValue::int16(0)), "abcdef");
    EXPECT_EQ(rotate_left(text, MbValue::int16(1)), "bcdefa");
    // Offset 5 starts at the sixth character, "f", and puts the first five behind it. Offset 6,
    // the full length, leaves nothing to start with and shows the plain text.
    EXPECT_EQ(rotate_left(text, MbValue::int16(5)), "fabcde");
    EXPECT_EQ(rotate_left(text, MbValue::int16(6)), "abcdef");
    // Beyond a text that shrank, the offset counts as 0.
    EXPECT_EQ(rotate_left(text, MbValue::int16(7)), "abcdef");
    EXPECT_EQ(rotate_left(text, MbValue::int16(300)), "abcdef");
}

TEST(NextOffset, RunsThroughLPlusOneFramesPerCycle) {
    const std::string text = ticker_text(all(MbValue::real(10)));
    const std::size_t length = text.size();
    MbValue x;  // never initialised: unset
    std::vector<std::string> frames;
    // Two full cycles: 136 characters give 137 frames each, 274 in all. Each frame is taken before
    // the offset moves on, so in the first cycle frame n shows offset n.
    for (std::size_t frame = 0; frame < 2 * (length + 1); ++frame) {
        frames.push_back(rotate_left(text, x));
        x = next_offset(x, length);
        // The first step already turns the unset offset into a 16-bit whole number, and it stays
        // one when it returns to 0.
        EXPECT_EQ(x.type(), MbValue::Type::int16);
    }
    for (std::size_t frame = 0; frame < length + 1; ++frame) {
        EXPECT_EQ(frames[frame], frames[frame + length + 1]) << frame;
    }
    // X = L and X = 0 show the same text, which so stands for two ticks.
    EXPECT_EQ(frames[length], frames[0]);
    EXPECT_EQ(frames[length + 1], text);
    // The text starts and ends with a blank, so the frame before the cycle's last one begins with
    // two blanks and still differs from it.
    EXPECT_NE(frames[length - 1], text);
    EXPECT_EQ(frames[1], text.substr(1) + text.substr(0, 1));
}

TEST(NextOffset, GoesBackToZeroAfterTheLengthOrBeyondIt) {
    EXPECT_EQ(next_offset(MbValue(), 136), MbValue::int16(1));
    EXPECT_EQ(next_offset(MbValue::int16(135), 136), MbValue::int16(136));
    // The offset reaches the length itself before it returns to 0. An offset of 139 can remain
    // from a longer text and goes straight to 0, not to 139 less 136.
    EXPECT_EQ(next_offset(MbValue::int16(136), 136), MbValue::int16(0));
    EXPECT_EQ(next_offset(MbValue::int16(139), 136), MbValue::int16(0));
}

}  // namespace
}  // namespace tarnlow
