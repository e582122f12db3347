#include "settings/settings_file.h"

#include <fstream>

#include "monitor/number_text.h"
#include "settings/setup_dialog.h"
#include "tray/tray_icon_host.h"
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

std::optional<double> SettingsReader::number_line() {
    using traits = std::istream::traits_type;
    std::streambuf* buffer = in_.rdbuf();
    if (buffer == nullptr || !in_.good()) {
        return std::nullopt;
    }
    NumberReader reader;
    bool any = false;
    for (;;) {
        const traits::int_type c = buffer->sbumpc();
        if (traits::eq_int_type(c, traits::eof())) {
            in_.setstate(std::ios::eofbit);
            if (!any) {
                return std::nullopt;  // no line left: reading past the end
            }
            break;
        }
        any = true;
        const char ch = traits::to_char_type(c);
        if (ch == '\n') {
            break;  // a line ended by LF alone, as an editor on Linux writes it
        }
        if (ch == '\r') {
            if (traits::eq_int_type(buffer->sgetc(), traits::to_int_type('\n'))) {
                buffer->sbumpc();
            }
            break;
        }
        reader.feed(ch);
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
bool read_settings(Form1& form, std::istream& in) {
    SettingsReader reader(in);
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

}  // namespace

void Form1::load_settings() {
    bool read = false;
    {
        std::ifstream file(settings_file_name, std::ios::binary);
        try {
            read = file.is_open() && read_settings(*this, file);
        } catch (const std::ios_base::failure&) {
            // A read error (the name is a directory, the disk fails) reaches the reader, which
            // works on the stream buffer, as an exception: the file cannot be read.
            read = false;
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
