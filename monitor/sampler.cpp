#include "monitor/sampler.h"

#include <cmath>

#include "monitor/number_text.h"

namespace tarnlow {
namespace {

void append_figure(std::string& text, const MbValue& value) {
    char buffer[display_text_capacity];
    text.append(buffer, display_text(value, buffer));
}

}  // namespace

double swap_size_mb(const platform::MemoryStatus& status) {
    const std::uint64_t used = status.total_page_file > status.avail_page_file
                                   ? status.total_page_file - status.avail_page_file
                                   : 0;
    return std::floor(static_cast<double>(used) / 1024 / 1024 * 10) / 10;
}

void update_run_figures(Figures& figures) {
    if (figures.SwapSize < figures.minSize) {
        figures.minSize = figures.SwapSize;
    }
    if (figures.SwapSize > figures.maxSize) {
        figures.maxSize = figures.SwapSize;
    }
}

void update_records(Figures& figures) {
    if (figures.SwapSize < figures.absminSize) {
        figures.absminSize = figures.SwapSize;
    }
    if (figures.SwapSize > figures.absmaxSize) {
        figures.absmaxSize = figures.SwapSize;
    }
}

void reset(Figures& figures) {
    if (figures.SwapSize.is_unset()) {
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

const std::string& FigureTexts::caption(const MbValue& swap_size) {
    if (!caption_.valid || !(caption_.first == swap_size)) {
        caption_.text.clear();
        append_figure(caption_.text, swap_size);
        caption_.text += " Mb";
        caption_.first = swap_size;
        caption_.valid = true;
    }
    return caption_.text;
}

const std::string& FigureTexts::run_line(const MbValue& min_size, const MbValue& max_size) {
    if (!run_line_.valid || !(run_line_.first == min_size) || !(run_line_.second == max_size)) {
        std::string& text = run_line_.text;
        text.assign("Minimum Size: ");
        append_figure(text, min_size);
        text += " Mb    Maximum Size: ";
        append_figure(text, max_size);
        text += " Mb";
        run_line_.first = min_size;
        run_line_.second = max_size;
        run_line_.valid = true;
    }
    return run_line_.text;
}

const std::string& FigureTexts::record_line(const MbValue& absmin_size,
                                            const MbValue& absmax_size) {
    if (!record_line_.valid || !(record_line_.first == absmin_size) ||
        !(record_line_.second == absmax_size)) {
        std::string& text = record_line_.text;
        text.assign("Record Min: ");
        append_figure(text, absmin_size);
        text += " Mb    Record Max: ";
        append_figure(text, absmax_size);
        text += " Mb";
        record_line_.first = absmin_size;
        record_line_.second = absmax_size;
        record_line_.valid = true;
    }
    return record_line_.text;
}

}  // namespace tarnlow
