// The five figures of the monitor and the rules of the sampling step that work on them.
#pragma once

#include <optional>
#include <string>

#include "monitor/mb_value.h"
#include "platform/platform.h"

namespace tarnlow {

// Megabytes of 1,048,576 bytes. 100000 is the minima's starting point, which the first sample of
// a run replaces whatever its size.
struct Figures {
    MbValue SwapSize;                             // use at the last sample
    MbValue minSize = MbValue::int32(100000);     // smallest since start or Reset
    MbValue maxSize = MbValue::int16(0);          // largest since start or Reset
    MbValue absminSize = MbValue::int32(100000);  // record smallest, kept across runs
    MbValue absmaxSize = MbValue::int16(0);       // record largest, kept across runs
    bool sampled = false;  // whether the run has had its first sample (since a Reset before it)
};

// The record minimum before any sample was ever taken (no file, or the file of a run that
// never sampled).
inline constexpr double minimum_start_value = 100000;

// Page-file use in megabytes, rounded down to one decimal; nullopt when the status is no sample:
// the call failed, or it reports more available than in total (a figure that cannot be, and
// would read as nothing in use or as a wrapped-around huge figure).
std::optional<double> swap_size_mb(const platform::MemoryStatus& status);

// The run minimum and maximum take the current sample where it goes beyond them; the first
// sample of a run sets the minimum whatever it was.
void update_run_figures(Figures& figures);
// The records likewise; the first sample of a run sets the record minimum too while it still
// holds its start value. Then the run counts as sampled.
void update_records(Figures& figures);

// Reset: the records and the run figures start again from the current sample. Before the first
// sample there is nothing to start from, so they go back to their starting points instead and
// the next sample sets all four.
void reset(Figures& figures);

// The texts the sampling step shows, each rebuilt only when a figure it shows has changed, so a
// tick whose figures stay the same builds nothing. (The look at the kept text is inline: it is
// all a sampling tick does here.)
class FigureTexts {
  public:
    // " 11.7 Mb": the caption and the tray tooltip.
    const std::string& caption(const MbValue& swap_size) {
        return caption_.holds(swap_size, swap_size) ? caption_.text : build_caption(swap_size);
    }
    // "Minimum Size:  11.7 Mb    Maximum Size:  14.2 Mb"
    const std::string& run_line(const MbValue& min_size, const MbValue& max_size) {
        return run_line_.holds(min_size, max_size)
                   ? run_line_.text
                   : status_line(run_line_, "Minimum Size: ", min_size,
                                 " Mb    Maximum Size: ", max_size);
    }
    // "Record Min:  3.2 Mb    Record Max:  48.5 Mb"
    const std::string& record_line(const MbValue& absmin_size, const MbValue& absmax_size) {
        return record_line_.holds(absmin_size, absmax_size)
                   ? record_line_.text
                   : status_line(record_line_, "Record Min: ", absmin_size,
                                 " Mb    Record Max: ", absmax_size);
    }

  private:
    struct Cached {
        MbValue first;
        MbValue second;
        bool valid = false;
        std::string text;
        bool holds(const MbValue& a, const MbValue& b) const {
            return valid && first == a && second == b;
        }
    };
    const std::string& build_caption(const MbValue& swap_size);
    // "PREFIX a MIDDLE b Mb", built again for a and b.
    static const std::string& status_line(Cached& cache, const char* prefix, const MbValue& a,
                                          const char* middle, const MbValue& b);
    Cached caption_;
    Cached run_line_;
    Cached record_line_;
};

}  // namespace tarnlow
