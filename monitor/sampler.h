// The five figures of the monitor and the rules of the sampling step that work on them.
#pragma once

#include <string>

#include "monitor/mb_value.h"
#include "platform/platform.h"

namespace tarnlow {

// Megabytes of 1,048,576 bytes. 100000 is the minima's starting point: any sample is smaller.
struct Figures {
    MbValue SwapSize;                             // use at the last sample
    MbValue minSize = MbValue::int32(100000);     // smallest since start or Reset
    MbValue maxSize = MbValue::int16(0);          // largest since start or Reset
    MbValue absminSize = MbValue::int32(100000);  // record smallest, kept across runs
    MbValue absmaxSize = MbValue::int16(0);       // record largest, kept across runs
};

// Page-file use in megabytes, rounded down to one decimal. Available above total (which some
// systems report) counts as nothing in use, never as a wrapped-around huge figure.
double swap_size_mb(const platform::MemoryStatus& status);

// The run minimum and maximum take the current sample where it goes beyond them.
void update_run_figures(Figures& figures);
// The records likewise.
void update_records(Figures& figures);

// Reset: the records and the run figures start again from the current sample. Before the first
// sample there is nothing to start from, so they go back to their starting points instead and
// the next sample sets all four.
void reset(Figures& figures);

// The texts the sampling step shows, each rebuilt only when a figure it shows has changed, so a
// tick whose figures stay the same builds nothing.
class FigureTexts {
  public:
    // " 11.7 Mb": the caption and the tray tooltip.
    const std::string& caption(const MbValue& swap_size);
    // "Minimum Size:  11.7 Mb    Maximum Size:  14.2 Mb"
    const std::string& run_line(const MbValue& min_size, const MbValue& max_size);
    // "Record Min:  3.2 Mb    Record Max:  48.5 Mb"
    const std::string& record_line(const MbValue& absmin_size, const MbValue& absmax_size);

  private:
    struct Cached {
        MbValue first;
        MbValue second;
        bool valid = false;
        std::string text;
    };
    // "PREFIX a MIDDLE b Mb", rebuilt only when a or b changed.
    static const std::string& status_line(Cached& cache, const char* prefix, const MbValue& a,
                                          const char* middle, const MbValue& b);
    Cached caption_;
    Cached run_line_;
    Cached record_line_;
};

}  // namespace tarnlow
