// The settings file: five lines (record minimum, record maximum, window state, tray option,
// ticker option), each a number followed by one blank, CR LF line ends.
#pragma once

#include <istream>
#include <optional>
#include <string>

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
};

// The file's text: each line by the file rule and CR LF.
std::string settings_text(const Settings& settings);

// Reads one line, ended by CR, CR LF, LF or the end of the file, by the reading rule, in
// constant memory whatever its length. nullopt at the end of the file (no line left) or for a
// number too large to hold.
class SettingsReader {
  public:
    explicit SettingsReader(std::istream& in) : in_(in) {}
    std::optional<double> number_line();
    // The same, then rounded halves to even into a 16-bit whole number.
    std::optional<std::int16_t> whole_number_line();

  private:
    std::istream& in_;
};

}  // namespace tarnlow
