// The three text rules every number of the program passes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/mb_value.h"

namespace tarnlow {

// Display text: a sign slot (a blank, or "-" for negative values), then the number: whole
// numbers in plain digits, reals with up to 15 significant digits, trailing zeros and a bare
// point dropped, no "0" before the point of a magnitude below 1, "." as the separator.
// Magnitudes that need an exponent are written as "1E+15" or "1.5E-07".
std::string display_text(const MbValue& value);
// The same into a caller's buffer, for the sampling tick: returns the length written.
// The buffer must hold at least display_text_capacity characters.
inline constexpr std::size_t display_text_capacity = 32;
std::size_t display_text(const MbValue& value, char* buffer);

// File text: the display text and one blank; an unset value writes nothing at all.
std::string file_text(const MbValue& value);

// Reading rule for one line: blanks, tabs and line feeds are ignored wherever they stand; an
// optional sign, then digits with at most one "."; the first character that cannot continue
// the number ends it. No number at the start reads as 0. Exponents are not read ("1e3" is 1).
// A number too large for a double (hundreds of digits) has no value: nullopt.
std::optional<double> read_number(std::string_view text);

// The reading rule fed one character at a time, so a line of any length is read in constant
// memory: feed characters until `finished()`, then take `value()`.
class NumberReader {
  public:
    void feed(char c);
    bool finished() const { return finished_; }
    std::optional<double> value() const;

  private:
    static constexpr std::size_t max_significant = 768;
    char mantissa_[max_significant];
    std::size_t kept_ = 0;
    long long exponent_ = 0;  // the value is the kept digits times 10^exponent_
    bool negative_ = false;
    bool sign_allowed_ = true;
    bool seen_point_ = false;
    bool seen_digit_ = false;
    bool finished_ = false;
};

// Whole-number reading: the reading rule, then rounding halves to even; nullopt when the
// number does not fit a 16-bit integer.
std::optional<std::int16_t> read_whole_number(std::string_view text);

// Rounds halves to even and checks the 16-bit range: the conversion of a value to an integer.
std::optional<std::int16_t> to_int16(double value);

}  // namespace tarnlow
