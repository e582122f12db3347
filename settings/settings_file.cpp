/*
 * Writes the five settings as text and reads them back. The order of lines in settings_text is the
 * order read_settings expects, so the two must change together. SettingsReader pulls single bytes
 * from its source and keeps a read-ahead byte and an end flag between calls.
 * could_be_settings_text works apart from it on the raw bytes and judges only their shape, so it
 * accepts a window state of 7, at which read_settings stops.
 */
#include "settings/settings_file.h"

#include "monitor/number_text.h"

namespace tarnlow {

std::string settings_text(const Settings& settings) {
    std::string text;
    for (const MbValue* value : {&settings.absminSize, &settings.absmaxSize, &settings.window_state,
                                 &settings.IconMode, &settings.marqueeOn}) {
        text += file_text(*value);
        text += "\r\n";
    }
    return text;
}

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// A line the program may have written: empty, or a number at its start.
bool settings_line(std::string_view line) {
    // Only the start is checked: "- .5" and "12abc" pass, while "-" and "[a]" fail.
    std::size_t at = 0;
    const auto skip_blanks = [&] {
        while (at < line.size() && blank(line[at])) {
            ++at;
        }
    };
    skip_blanks();
    if (at == line.size()) {
        return true;
    }
    if (line[at] == '-' || line[at] == '+') {
        ++at;
        skip_blanks();
    }
    if (at < line.size() && line[at] == '.') {
        ++at;
    }
    return at < line.size() && digit(line[at]);
}

}  // namespace

bool could_be_settings_text(std::string_view contents) {
    int lines = 0;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = start;
        while (end < contents.size() && contents[end] != '\r' && contents[end] != '\n') {
            // Unsigned, because a byte from 0x80 up could be negative as a plain char and be taken
            // for a control byte.
            const auto c = static_cast<unsigned char>(contents[end]);
            if ((c < 0x20 && c != '\t') || c == 0x7f) {
                return false;
            }
            ++end;
        }
        if (++lines > SettingsRead::line_count ||
            !settings_line(contents.substr(start, end - start))) {
            return false;
        }
        // A line ends with CR, CR LF or LF, as the reader takes them.
        if (end < contents.size() && contents[end] == '\r' && end + 1 < contents.size() &&
            contents[end + 1] == '\n') {
            ++end;
        }
        // A final line end opens no further line: after "1\r\n" start equals the size and the loop
        // stops at one line.
        start = end + 1;
    }
    return true;
}

int SettingsReader::next() {
    // The byte held back may be the -1 of the end, so "none" needs a value of its own, -2.
    if (pending_ != -2) {
        const int c = pending_;
        pending_ = -2;
        return c;
    }
    return next_byte_();
}

std::optional<double> SettingsReader::number_line() {
    if (at_end_) {
        return std::nullopt;
    }
    NumberReader reader;
    bool any = false;
    for (;;) {
        const int c = next();
        if (c < 0) {
            // A last line without a line end still gives its number; the flag makes the following
            // call return nullopt without asking the source again.
            at_end_ = true;
            if (!any) {
                return std::nullopt;  // no line left: reading past the end
            }
            break;
        }
        any = true;
        if (c == '\n') {
            break;  // a line ended by LF alone, as an editor on Linux writes it
        }
        if (c == '\r') {
            const int after = next();
            if (after != '\n') {
                // In "1\r2" the 2 already belongs to the next line and is kept for it.
                pending_ = after;
            }
            break;
        }
        reader.feed(static_cast<char>(c));
    }
    return reader.value();
}

std::optional<std::int16_t> SettingsReader::whole_number_line() {
    const auto value = number_line();
    if (!value) {
        return std::nullopt;
    }
    return to_int16(*value);
}

SettingsRead read_settings(SettingsReader& reader) {
    // Stops at the first line that fails; the lines before it count.
    SettingsRead read;
    // A reference into the result, so each early return carries the values stored so far, and
    // read.lines counts them.
    Settings& settings = read.settings;
    const auto absmin = reader.number_line();
    if (!absmin)
        return read;
    settings.absminSize = MbValue::real(*absmin);
    read.lines = 1;
    const auto absmax = reader.number_line();
    if (!absmax)
        return read;
    settings.absmaxSize = MbValue::real(*absmax);
    read.lines = 2;
    const auto state = reader.whole_number_line();
    // The range is checked after rounding, so 2.5 is taken as 2.
    if (!state || *state < 0 || *state > 2)
        return read;
    settings.window_state = MbValue::int16(*state);
    read.lines = 3;
    const auto icon_mode = reader.number_line();
    if (!icon_mode)
        return read;
    settings.IconMode = MbValue::real(*icon_mode);
    read.lines = 4;
    const auto marquee = reader.number_line();
    if (!marquee)
        return read;
    settings.marqueeOn = MbValue::real(*marquee);
    read.lines = 5;
    return read;
}

}  // namespace tarnlow
