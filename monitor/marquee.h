// The ticker caption: one long line with all five figures, rotated left a character a tick.
#pragma once

#include <string>

#include "monitor/mb_value.h"
#include "monitor/sampler.h"

namespace tarnlow {

// The ticker text T: the five figures with their separators, filled with blanks to 136
// characters (a longer text is left as it is).
std::string ticker_text(const Figures& figures);

// The ticker text of the figures last asked for, built again only when one of them changed: a
// figure changes twice a second at most, the ticker turns ten times a second.
class TickerText {
  public:
    // Valid until the next call.
    const std::string& of(const Figures& figures);

  private:
    Figures figures_;
    bool valid_ = false;
    std::string text_;
};

// T rotated left by `offset` places: the last L - offset characters, then the first offset.
// An offset beyond the text (possible when T shrinks between ticks) counts as 0.
std::string rotate_left(const std::string& text, const MbValue& offset);

// The offset after a frame: one more, back to 0 once it passes the text's length. It runs
// 0, 1, ..., L, 0, so a cycle has L + 1 frames.
MbValue next_offset(const MbValue& offset, std::size_t length);

}  // namespace tarnlow
