// The sampler's rules: bytes to megabytes, the figures' updates, Reset and the shown texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "monitor/number_text.h"
#include "monitor/sampler.h"

namespace tarnlow {
namespace {

struct SwapCase {
    std::uint64_t total;
    std::uint64_t avail;
    const char* shown;
};

TEST(SwapSizeMb, RoundsDownToTenthsOfAMegabyte) {
    const SwapCase cases[] = {
        {112'345'678, 100'000'000, " 11.7"},  // 12,345,678 bytes in use
        {12'345'678, 0, " 11.7"},
        {0, 0, " 0"},
        {5'000, 5'000, " 0"},
        {1'048'576, 0, " 1"},
        {1'048'575, 0, " .9"},
        {104'857, 0, " 0"},   // just under a tenth
        {104'858, 0, " .1"},  // just over a tenth
        {4'294'967'295, 0, " 4095.9"},
        {8'589'934'592, 0, " 8192"},  // beyond 32 bits
        {std::numeric_limits<std::uint64_t>::max(), 0, " 17592186044416"},
    };
    for (const auto& c : cases) {
        const auto mb = swap_size_mb({c.total, c.avail});
        ASSERT_TRUE(mb.has_value()) << c.total << " - " << c.avail;
        EXPECT_EQ(display_text(MbValue::real(*mb)), c.shown) << c.total << " - " << c.avail;
    }
}

TEST(SwapSizeMb, AFailedStatusOrMoreAvailableThanTotalIsNoSample) {
    // Neither is taken as nothing in use (a record minimum of 0) or as a wrapped-around figure.
    EXPECT_EQ(swap_size_mb({100, 200}), std::nullopt);
    EXPECT_EQ(swap_size_mb({0, std::numeric_limits<std::uint64_t>::max()}), std::nullopt);
    EXPECT_EQ(swap_size_mb({0, 1}), std::nullopt);
    EXPECT_EQ(swap_size_mb({112'345'678, 100'000'000, true}), std::nullopt);
    EXPECT_EQ(swap_size_mb({0, 0, true}), std::nullopt);
    EXPECT_EQ(swap_size_mb({200, 200}), std::optional<double>(0));
}

TEST(Figures, StartAtTheirStartingPoints) {
    const Figures figures;
    EXPECT_TRUE(figures.SwapSize.is_unset());
    EXPECT_EQ(figures.minSize, MbValue::int32(100000));
    EXPECT_EQ(figures.maxSize.number(), 0);
    EXPECT_EQ(figures.absminSize, MbValue::int32(100000));
    EXPECT_EQ(figures.absmaxSize.number(), 0);
}

TEST(Figures, ASampleEqualToAMinimumOrMaximumChangesNothing) {
    Figures figures;
    figures.sampled = true;
    figures.minSize = MbValue::int16(5);
    figures.maxSize = MbValue::int16(5);
    figures.absminSize = MbValue::int16(5);
    figures.absmaxSize = MbValue::int16(5);
    figures.SwapSize = MbValue::real(5.0);
    update_run_figures(figures);
    update_records(figures);
    // Still the whole numbers they were, not the real sample.
    EXPECT_EQ(figures.minSize, MbValue::int16(5));
    EXPECT_EQ(figures.maxSize, MbValue::int16(5));
    EXPECT_EQ(figures.absminSize, MbValue::int16(5));
    EXPECT_EQ(figures.absmaxSize, MbValue::int16(5));
}

TEST(Figures, UnsetCountsAsZeroInComparisons) {
    Figures figures;
    figures.sampled = true;
    figures.minSize = MbValue::real(0.5);
    figures.maxSize = MbValue::real(-1);
    update_run_figures(figures);  // an unset sample is 0: below 0.5, above -1
    EXPECT_TRUE(figures.minSize.is_unset());
    EXPECT_TRUE(figures.maxSize.is_unset());
}

// The minima start at 100000, which a sample above it never replaced: the first sample of a run
// sets the run minimum whatever its size, and the record minimum while it holds that start
// value; after it, and below 100000, the plain comparisons.
TEST(Figures, TheFirstSampleSetsTheMinimaAboveTheStartValueToo) {
    struct Case {
        double absmin_before;  // the record minimum the file gave (100000: none yet)
        double first;          // the run's first sample
        double second;         // the next sample
        const char* min;       // the run minimum after both
        const char* absmin;    // the record minimum after both
    };
    const Case cases[] = {
        {100000, 150000.5, 160000, " 150000.5", " 150000.5"},  // above the start value
        {100000, 150000.5, 120000, " 120000", " 120000"},
        {100000, 11.7, 12, " 11.7", " 11.7"},          // below it: as ever
        {3.2, 150000.5, 160000, " 150000.5", " 3.2"},  // a real record stays
        {3.2, 11.7, 1, " 1", " 1"},
        {100000, 100000, 100001, " 100000", " 100000"},
    };
    for (const auto& c : cases) {
        Figures figures;
        figures.absminSize = MbValue::real(c.absmin_before);
        for (const double sample : {c.first, c.second}) {
            figures.SwapSize = MbValue::real(sample);
            update_run_figures(figures);
            update_records(figures);
        }
        EXPECT_EQ(display_text(figures.minSize), c.min) << c.absmin_before << " " << c.first;
        EXPECT_EQ(display_text(figures.absminSize), c.absmin) << c.absmin_before << " " << c.first;
    }
}

TEST(Reset, CopiesTheCurrentSampleIntoAllFour) {
    Figures figures;
    figures.sampled = true;
    figures.SwapSize = MbValue::real(11.7);
    figures.minSize = MbValue::real(3);
    figures.maxSize = MbValue::real(40);
    figures.absminSize = MbValue::real(1);
    figures.absmaxSize = MbValue::real(90);
    reset(figures);
    for (const MbValue& v :
         {figures.minSize, figures.maxSize, figures.absminSize, figures.absmaxSize}) {
        EXPECT_EQ(v, MbValue::real(11.7));
    }
}

TEST(Reset, BeforeTheFirstSampleGoesBackToTheStartingPoints) {
    // Copying an unset sample would hold the minima at 0 for good and write a record minimum
    // of 0 to the file; instead the next sample sets all four.
    Figures figures;
    figures.absminSize = MbValue::real(3.2);
    figures.absmaxSize = MbValue::real(48.5);
    reset(figures);
    EXPECT_EQ(figures.minSize, MbValue::int32(100000));
    EXPECT_EQ(figures.absminSize, MbValue::int32(100000));
    EXPECT_EQ(figures.maxSize.number(), 0);
    EXPECT_EQ(figures.absmaxSize.number(), 0);
    figures.SwapSize = MbValue::real(11.7);
    update_run_figures(figures);
    update_records(figures);
    for (const MbValue& v :
         {figures.minSize, figures.maxSize, figures.absminSize, figures.absmaxSize}) {
        EXPECT_EQ(v, MbValue::real(11.7));
    }
}

TEST(FigureTexts, BuildsTheCaptionAndStatusLines) {
    FigureTexts texts;
    EXPECT_EQ(texts.caption(MbValue()), " 0 Mb");
    EXPECT_EQ(texts.caption(MbValue::real(11.7)), " 11.7 Mb");
    EXPECT_EQ(texts.caption(MbValue::real(11.8)), " 11.8 Mb");
    EXPECT_EQ(texts.run_line(MbValue::real(11.7), MbValue::real(14.2)),
              "Minimum Size:  11.7 Mb    Maximum Size:  14.2 Mb");
    EXPECT_EQ(texts.run_line(MbValue::real(11.7), MbValue::real(14.3)),
              "Minimum Size:  11.7 Mb    Maximum Size:  14.3 Mb");
    EXPECT_EQ(texts.record_line(MbValue::int32(100000), MbValue::int16(0)),
              "Record Min:  100000 Mb    Record Max:  0 Mb");
    EXPECT_EQ(texts.record_line(MbValue::real(3.2), MbValue::int16(0)),
              "Record Min:  3.2 Mb    Record Max:  0 Mb");
    EXPECT_EQ(texts.record_line(MbValue::real(3.2), MbValue::real(-0.5)),
              "Record Min:  3.2 Mb    Record Max: -.5 Mb");
}

}  // namespace
}  // namespace tarnlow
