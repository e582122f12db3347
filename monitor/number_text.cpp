#include "monitor/number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarnlow {
namespace {

// Reals at or beyond this magnitude of tenths take the general path below.
constexpr double tenths_fast_path_limit = 1e14;

std::size_t write_whole(long long value, char* out) {
    char* p = out;
    if (value < 0) {
        *p++ = '-';
    } else {
        *p++ = ' ';
    }
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    const auto result = std::to_chars(p, out + display_text_capacity, magnitude);
    return static_cast<std::size_t>(result.ptr - out);
}

// Figures are tenths of a megabyte: a double that is exactly the nearest to n / 10 is written
// from n directly, which gives the same text as rounding to 15 digits, far faster.
bool write_tenths(double value, char* out, std::size_t& length) {
    const double scaled = value * 10.0;
    if (!(std::fabs(scaled) < tenths_fast_path_limit)) {
        return false;
    }
    const double tenths = std::nearbyint(scaled);
    if (tenths / 10.0 != value) {
        return false;
    }
    const auto n = static_cast<long long>(tenths);
    const long long whole = n / 10;
    const long long digit = (n < 0 ? -n : n) % 10;
    char* p = out;
    *p++ = n < 0 ? '-' : ' ';
    if (whole != 0) {
        const unsigned long long magnitude =
            static_cast<unsigned long long>(whole < 0 ? -whole : whole);
        p = std::to_chars(p, out + display_text_capacity, magnitude).ptr;
    } else if (digit == 0) {
        *p++ = '0';
    }
    if (digit != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + digit);
    }
    length = static_cast<std::size_t>(p - out);
    return true;
}

// A real by the rules of "%.15g", built from the 15 digits and exponent that "%.14e" gives, so
// the text never depends on the C locale's decimal separator.
std::size_t write_general(double value, char* out) {
    char* q = out;
    *q++ = std::signbit(value) ? '-' : ' ';
    if (!std::isfinite(value)) {
        const char* word = std::isnan(value) ? "nan" : "inf";
        for (; *word != '\0'; ++word) {
            *q++ = *word;
        }
        return static_cast<std::size_t>(q - out);
    }
    char scientific[48];
    std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(value));
    char digits[16];
    int count = 0;
    const char* p = scientific;
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 15) {
            digits[count++] = *p;
        }
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (count > 1 && digits[count - 1] == '0') {
        --count;  // trailing zeros go
    }
    if (exponent < -4 || exponent >= 15) {
        *q++ = digits[0];
        if (count > 1) {
            *q++ = '.';
            for (int i = 1; i < count; ++i) {
                *q++ = digits[i];
            }
        }
        q += std::snprintf(q, 8, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return static_cast<std::size_t>(q - out);
    }
    if (exponent < 0) {
        // No "0" before the point of a magnitude below 1.
        *q++ = '.';
        for (int i = 0; i < -exponent - 1; ++i) {
            *q++ = '0';
        }
        for (int i = 0; i < count; ++i) {
            *q++ = digits[i];
        }
        return static_cast<std::size_t>(q - out);
    }
    for (int i = 0; i <= exponent; ++i) {
        *q++ = i < count ? digits[i] : '0';
    }
    if (count > exponent + 1) {
        *q++ = '.';
        for (int i = exponent + 1; i < count; ++i) {
            *q++ = digits[i];
        }
    }
    return static_cast<std::size_t>(q - out);
}

std::size_t write_real(double value, char* out) {
    if (value == 0.0) {  // also -0.0, which is not negative
        out[0] = ' ';
        out[1] = '0';
        return 2;
    }
    std::size_t length = 0;
    if (write_tenths(value, out, length)) {
        return length;
    }
    return write_general(value, out);
}

constexpr bool ignored(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
constexpr bool digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::size_t display_text(const MbValue& value, char* buffer) {
    switch (value.type()) {
        case MbValue::Type::unset:
            return write_whole(0, buffer);
        case MbValue::Type::int16:
        case MbValue::Type::int32:
            return write_whole(static_cast<long long>(value.number()), buffer);
        case MbValue::Type::real:
            break;
    }
    return write_real(value.number(), buffer);
}

std::string display_text(const MbValue& value) {
    char buffer[display_text_capacity];
    return std::string(buffer, display_text(value, buffer));
}

std::string file_text(const MbValue& value) {
    if (value.is_unset()) {
        return {};
    }
    std::string text = display_text(value);
    text.push_back(' ');
    return text;
}

void NumberReader::feed(char c) {
    if (finished_ || ignored(c)) {
        return;
    }
    if (sign_allowed_ && (c == '-' || c == '+')) {
        negative_ = c == '-';
        sign_allowed_ = false;
        return;
    }
    sign_allowed_ = false;
    if (c == '.' && !seen_point_) {
        seen_point_ = true;
        return;
    }
    if (!digit(c)) {
        finished_ = true;
        return;
    }
    seen_digit_ = true;
    if (kept_ == 0 && c == '0') {  // leading zeros carry no digits
        if (seen_point_) {
            --exponent_;
        }
        return;
    }
    // Digits beyond max_significant cannot change a correctly rounded double in practice; they
    // still count towards the magnitude.
    if (kept_ < max_significant) {
        mantissa_[kept_++] = c;
        if (seen_point_) {
            --exponent_;
        }
    } else if (!seen_point_) {
        ++exponent_;
    }
}

std::optional<double> NumberReader::value() const {
    if (!seen_digit_ || kept_ == 0) {
        return negative_ ? -0.0 : 0.0;
    }
    // Digits and a decimal exponent, with no decimal separator: strtod reads this the same in
    // every C locale.
    char text[max_significant + 32];
    std::memcpy(text, mantissa_, kept_);
    std::snprintf(text + kept_, sizeof text - kept_, "e%lld", exponent_);
    errno = 0;
    double value = std::strtod(text, nullptr);
    if (errno == ERANGE) {
        if (std::isinf(value)) {
            return std::nullopt;  // too large for a double
        }
        // Too small to hold exactly: what strtod gives (0 or a tiny number) stands.
    }
    return negative_ ? -value : value;
}

std::optional<double> read_number(std::string_view text) {
    NumberReader reader;
    for (const char c : text) {
        reader.feed(c);
        if (reader.finished()) {
            break;
        }
    }
    return reader.value();
}

std::optional<std::int16_t> to_int16(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    double rounded = std::round(value);  // halves away from zero ...
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        rounded = 2.0 * std::round(value / 2.0);  // ... but a half goes to the even neighbour
    }
    if (rounded < -32768.0 || rounded > 32767.0) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

std::optional<std::int16_t> read_whole_number(std::string_view text) {
    const auto value = read_number(text);
    if (!value) {
        return std::nullopt;
    }
    return to_int16(*value);
}

}  // namespace tarnlow
