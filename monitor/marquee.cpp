/*
 * Builds the ticker line from the five figures and turns it one place per frame. TickerText::of
 * keeps the last line with the figures it came from, while rotate_left and next_offset hold no
 * state: the offset lives with the caller and may outlast a longer line.
 */
#include "monitor/marquee.h"

#include "monitor/number_text.h"

namespace tarnlow {
namespace {

// Blanks are appended for each count from the text's length up to this, inclusive.
constexpr std::size_t fill_to = 135;

}  // namespace

std::string ticker_text(const Figures& figures) {
    std::string text;
    text.reserve(160);
    text += " Current size: ";
    text += display_text(figures.SwapSize);
    text += " Mb -- Minimum Size: ";
    text += display_text(figures.minSize);
    text += " Mb  -- Maximum Size: ";
    text += display_text(figures.maxSize);
    text += " Mb  -- Record Min: ";
    text += display_text(figures.absminSize);
    text += " Mb  -- Record Max: ";
    text += display_text(figures.absmaxSize);
    text += " Mb >>";
    // A 100-character text gets 136 - 100 = 36 blanks. Without the test, a text over 136 would
    // wrap the unsigned subtraction.
    if (text.size() <= fill_to) {
        text.append(fill_to + 1 - text.size(), ' ');
    }
    return text;
}

const std::string& TickerText::of(const Figures& figures) {
    // valid_ forces the first build, even for figures equal to a default Figures.
    const bool same = valid_ && figures.SwapSize == figures_.SwapSize &&
                      figures.minSize == figures_.minSize && figures.maxSize == figures_.maxSize &&
                      figures.absminSize == figures_.absminSize &&
                      figures.absmaxSize == figures_.absmaxSize;
    if (!same) {
        text_ = ticker_text(figures);
        figures_ = figures;
        valid_ = true;
    }
    return text_;
}

std::string rotate_left(const std::string& text, const MbValue& offset) {
    const double places = offset.number();
    // Written as a negation so that NaN also returns the text unturned. An offset equal to the
    // size passes and gives the whole text again.
    if (!(places > 0) || places > static_cast<double>(text.size())) {
        return text;
    }
    const auto x = static_cast<std::size_t>(places);
    std::string shown;
    shown.reserve(text.size());
    shown.append(text, x, std::string::npos);
    shown.append(text, 0, x);
    return shown;
}

MbValue next_offset(const MbValue& offset, std::size_t length) {
    // With length 136, 135 gives 136 and 136 gives 0.
    const double next = offset.number() + 1;
    if (next > static_cast<double>(length)) {
        return MbValue::int16(0);
    }
    return MbValue::int16(static_cast<std::int16_t>(next));
}

}  // namespace tarnlow
