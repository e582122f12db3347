#include "settings/settings_file.h"

#include <cstdio>
#include <memory>

#include "monitor/number_text.h"
#include "settings/setup_dialog.h"
#include "windows/application.h"
#include "windows/main_window.h"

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

int SettingsReader::next() {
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

// --- The main window's load and save steps --------------------------------------------------

namespace {

// Stops at the first line that fails; values stored before it stay.
bool read_settings(Form1& form, SettingsReader& reader) {
    const auto absmin = reader.number_line();
    if (!absmin)
        return false;
    form.figures.absminSize = MbValue::real(*absmin);
    const auto absmax = reader.number_line();
    if (!absmax)
        return false;
    form.figures.absmaxSize = MbValue::real(*absmax);
    const auto state = reader.whole_number_line();
    if (!state || *state < 0 || *state > 2)
        return false;
    form.set_window_state(static_cast<platform::WindowState>(*state));
    const auto icon_mode = reader.number_line();
    if (!icon_mode)
        return false;
    form.IconMode = MbValue::real(*icon_mode);
    const auto marquee = reader.number_line();
    if (!marquee)
        return false;
    form.set_marqueeOn(MbValue::real(*marquee));
    return true;
}

// Closes the settings file when reading is over.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void Form1::load_settings() {
    bool read = false;
    {
        // A C file rather than a stream keeps the Windows program small; a read error (the
        // name is a directory, the disk fails) reads as the end of the file.
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(settings_file_name, "rb"));
        if (file) {
            SettingsReader reader([handle = file.get()] { return std::fgetc(handle); });
            read = read_settings(*this, reader);
        }
    }  // the file is closed before anything is shown
    if (!read) {
        platform().message_box("TARNLOW.INI not found.  Commencing setup.", "Bummer...",
                               platform::message_box_exclamation_ok);
        app().form2().show_modal();
    }
}

void Form1::save_settings() {
    Settings settings;
    settings.absminSize = figures.absminSize;
    settings.absmaxSize = figures.absmaxSize;
    settings.window_state = MbValue::int16(static_cast<std::int16_t>(window_state()));
    settings.IconMode = IconMode;
    settings.marqueeOn = marqueeOn_;
    const std::string failure =
        platform().replace_file(settings_file_name, settings_text(settings));
    if (!failure.empty()) {
        // The program still ends, but the user learns that the records were not kept.
        platform().message_box("The settings and records could not be saved.\r\n" + failure,
                               "Tarnlow", platform::message_box_exclamation_ok);
    }
}

}  // namespace tarnlow
