#include "settings/settings_file.h"

#include <initializer_list>
#include <string_view>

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

constexpr const char* unreadable_file_name = "tarnlow.ini.unreadable";
constexpr const char* not_saved = "The settings and records could not be saved.\r\n";

// Tells the user of a trouble with the file: the parts of the text one after the other, under
// the program's name. (Joined here once: chains of std::string `+` at every message would be
// inlined with a temporary string per step.)
void warn(platform::Platform& system, std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    system.message_box(text, "Tarnlow", platform::message_box_exclamation_ok);
}

}  // namespace

Settings Form1::current_settings() const {
    Settings settings;
    settings.absminSize = figures.absminSize;
    settings.absmaxSize = figures.absmaxSize;
    settings.window_state = MbValue::int16(static_cast<std::int16_t>(window_state()));
    settings.IconMode = IconMode;
    settings.marqueeOn = marqueeOn_;
    return settings;
}

void Form1::load_settings() {
    // One instance per settings file: a second one would overwrite the records of the first.
    if (!platform().hold_file(settings_file_name)) {
        warn(platform(), {"Tarnlow is already running with the tarnlow.ini of this directory.\r\n"
                          "This one ends and leaves the file to it."});
        platform().end_program();
    }
    keeper_.set_held();
    const platform::FileRead file = platform().read_file(settings_file_name, settings_size_limit);
    bool read = false;
    switch (file.result) {
        case platform::FileRead::Result::read: {
            std::size_t at = 0;
            SettingsReader reader([&file, &at]() -> int {
                return at < file.contents.size() ? static_cast<unsigned char>(file.contents[at++])
                                                 : -1;
            });
            read = read_settings(*this, reader);
            break;
        }
        case platform::FileRead::Result::missing:
            break;
        case platform::FileRead::Result::not_regular:
            // A pipe, a device or a directory is not the user's records: left alone, and the
            // save refuses to replace it.
            warn(platform(), {file.problem, "\r\nIt is left as it is."});
            break;
        case platform::FileRead::Result::unreadable: {
            // Its bytes may be the records: they are kept, beside it or in place.
            const platform::SetAside aside =
                platform().set_file_aside(settings_file_name, unreadable_file_name);
            if (aside.problem.empty()) {
                warn(platform(), {file.problem, "\r\nIt was kept as ", aside.name,
                                  "; a new tarnlow.ini will be written."});
            } else {
                keeper_.set_keep_existing_file();
                warn(platform(), {file.problem, "\r\n", aside.problem,
                                  "\r\nIt is left as it is and will not be replaced."});
            }
            break;
        }
    }
    // What the file holds now: the settings read, or nothing the run has yet.
    keeper_.loaded(read ? current_settings() : Settings{});
    if (!read) {
        platform().message_box("TARNLOW.INI not found.  Commencing setup.", "Bummer...",
                               platform::message_box_exclamation_ok);
        app().form2().show_modal();
    }
}

std::string Form1::write_settings() {
    if (!keeper_.held()) {
        return {};  // another instance has the file
    }
    if (keeper_.keep_existing_file()) {
        return "tarnlow.ini could not be read at the start and is left as it is.";
    }
    const Settings settings = current_settings();
    std::string failure = platform().replace_file(settings_file_name, settings_text(settings));
    if (failure.empty()) {
        keeper_.saved(settings);
    } else {
        keeper_.tried();
    }
    return failure;
}

void Form1::save_settings() {
    const std::string failure = write_settings();
    if (!failure.empty()) {
        // The program still ends, but the user learns that the records were not kept.
        warn(platform(), {not_saved, failure});
    }
}

void Form1::save_settings_when_due() {
    if (!keeper_.held() || !keeper_.due(current_settings())) {
        return;
    }
    const std::string failure = write_settings();
    if (!failure.empty() && keeper_.first_time_failing(failure)) {
        warn(platform(), {not_saved, failure});
    }
}

void Form1::save_before_ending() {
    // Nothing can be shown any more: a failure goes unreported, as the process ends anyway.
    [[maybe_unused]] const std::string failure = write_settings();
}

}  // namespace tarnlow
