// The settings file: five lines (record minimum, record maximum, window state, tray option,
// ticker option), each a number followed by one blank, CR LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/mb_value.h"

namespace tarnlow {

inline constexpr const char* settings_file_name = "tarnlow.ini";

// What the file holds, in the order of its lines.
struct Settings {
    MbValue absminSize;
    MbValue absmaxSize;
    MbValue window_state;
    MbValue IconMode;
    MbValue marqueeOn;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// A settings file is five short lines; anything larger is not one, and is not read.
inline constexpr std::size_t settings_size_limit = 1 << 20;

// The file's text: each line by the file rule and CR LF.
std::string settings_text(const Settings& settings);

// Whether `contents` could have been written by the program: at most five lines, each empty or
// starting with a number (blanks and tabs before it, a sign), and no control byte but the
// line ends and tabs. Anything else (a text, an INI-style file, a binary) is someone else's
// file, which is kept before it is replaced.
bool could_be_settings_text(std::string_view contents);

// Reads one line at a time, ended by CR, CR LF, LF or the end of the file, by the reading rule,
// in constant memory whatever its length.
class SettingsReader {
  public:
    // `next_byte` gives the next byte (0 to 255), or -1 at the end of the file or on an error.
    explicit SettingsReader(std::function<int()> next_byte) : next_byte_(std::move(next_byte)) {}

    // Reads from a standard stream (for tools and tests; the program itself reads the bytes
    // the platform read).
    template <typename Stream>
    requires requires(Stream& s) { s.rdbuf()->sbumpc(); }
    explicit SettingsReader(Stream& in)
        : SettingsReader([&in]() -> int {
              const auto c = in.rdbuf()->sbumpc();
              return Stream::traits_type::eq_int_type(c, Stream::traits_type::eof())
                         ? -1
                         : static_cast<unsigned char>(Stream::traits_type::to_char_type(c));
          }) {}

    // The next line's number; nullopt when no line is left, or for a number too large to hold.
    std::optional<double> number_line();
    // The same, then rounded halves to even into a 16-bit whole number.
    std::optional<std::int16_t> whole_number_line();

  private:
    int next();

    std::function<int()> next_byte_;
    int pending_ = -2;  // a byte read ahead after CR; -2 when there is none
    bool at_end_ = false;
};

// The lines read from the start of a file, in the order of the file: those up to the first line
// that fails (a missing line, a number too large, a window state other than 0, 1 or 2).
struct SettingsRead {
    static constexpr int line_count = 5;

    Settings settings;  // the values of the lines read; the rest unset
    int lines = 0;

    bool complete() const { return lines == line_count; }
};

SettingsRead read_settings(SettingsReader& reader);

}  // namespace tarnlow
