/*
 * Turns a memory status into a figure in tenths of a megabyte, folds it into the run's and the
 * records' extremes, and builds the caption and status texts. For each sample, SwapSize is set
 * first, then update_run_figures must run before update_records, because the latter sets the
 * sampled flag both of them test.
 */
#include "monitor/sampler.h"

#include <cmath>

#include "monitor/number_text.h"

namespace tarnlow {
namespace {

// The buffer gets no terminator, so the returned length bounds the append.
void append_figure(std::string& text, const MbValue& value) {
    char buffer[display_text_capacity];
    text.append(buffer, display_text(value, buffer));
}

}  // namespace

// Rounds down to a tenth: 12345678 bytes are 11.77 Mb and give 11.7. Available above total would
// wrap the unsigned difference, so it counts as no reading.
std::optional<double> swap_size_mb(const platform::MemoryStatus& status) {
    if (status.failed || status.avail_page_file > status.total_page_file) {
        return std::nullopt;
    }
    const std::uint64_t used = status.total_page_file - status.avail_page_file;
    return std::floor(static_cast<double>(used) / 1024 / 1024 * 10) / 10;
}

void update_run_figures(Figures& figures) {
    // The first sample becomes the minimum whatever minSize held before.
    if (!figures.sampled || figures.SwapSize < figures.minSize) {
        figures.minSize = figures.SwapSize;
    }
    if (figures.SwapSize > figures.maxSize) {
        figures.maxSize = figures.SwapSize;
    }
}

void update_records(Figures& figures) {
    // A record still at the start value gives way to the first sample; any other gives way only to
    // a lower one.
    const bool at_start_value =
        !figures.sampled && figures.absminSize.number() == minimum_start_value;
    if (at_start_value || figures.SwapSize < figures.absminSize) {
        figures.absminSize = figures.SwapSize;
    }
    if (figures.SwapSize > figures.absmaxSize) {
        figures.absmaxSize = figures.SwapSize;
    }
    figures.sampled = true;
}

void reset(Figures& figures) {
    // Before the first sample SwapSize holds no reading, so the defaults return and sampled stays
    // false.
    if (!figures.sampled) {
        const Figures start;
        figures.absminSize = start.absminSize;
        figures.minSize = start.minSize;
        figures.absmaxSize = start.absmaxSize;
        figures.maxSize = start.maxSize;
        return;
    }
    figures.absminSize = figures.SwapSize;
    figures.minSize = figures.SwapSize;
    figures.absmaxSize = figures.SwapSize;
    figures.maxSize = figures.SwapSize;
}

const std::string& FigureTexts::build_caption(const MbValue& swap_size) {
    caption_.text.clear();
    append_figure(caption_.text, swap_size);
    caption_.text += " Mb";
    // A caption has one figure, so it fills both key slots.
    caption_.first = swap_size;
    caption_.second = swap_size;
    caption_.valid = true;
    return caption_.text;
}

// Display texts bring their own leading blank or minus, so prefix and middle need none at their
// ends.
const std::string& FigureTexts::status_line(Cached& cache, const char* prefix, const MbValue& a,
                                            const char* middle, const MbValue& b) {
    cache.text.assign(prefix);
    append_figure(cache.text, a);
    cache.text += middle;
    append_figure(cache.text, b);
    cache.text += " Mb";
    cache.first = a;
    cache.second = b;
    cache.valid = true;
    return cache.text;
}

}  // namespace tarnlow
