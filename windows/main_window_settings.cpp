// The main window's values in the settings file: applied when it is read at load, and what is
// written when it is saved.
#include "settings/settings_file.h"
#include "settings/setup_dialog.h"
#include "windows/application.h"
#include "windows/main_window.h"

namespace tarnlow {

Settings Form1::current_settings() const {
    Settings settings;
    settings.absminSize = figures.absminSize;
    settings.absmaxSize = figures.absmaxSize;
    settings.window_state = MbValue::int16(static_cast<std::int16_t>(window_state()));
    settings.IconMode = IconMode;
    settings.marqueeOn = marqueeOn_;
    return settings;
}

void Form1::apply_settings(const SettingsRead& read) {
    // In the order of the file; values before a line that failed stay.
    const Settings& file = read.settings;
    if (read.lines >= 1)
        figures.absminSize = file.absminSize;
    if (read.lines >= 2)
        figures.absmaxSize = file.absmaxSize;
    if (read.lines >= 3)
        set_window_state(static_cast<platform::WindowState>(file.window_state.number()));
    if (read.lines >= 4)
        IconMode = file.IconMode;
    if (read.lines >= 5)
        set_marqueeOn(file.marqueeOn);
}

void Form1::load_settings() {
    const SettingsRead read = settings_.load();
    apply_settings(read);
    // What the file holds now: the settings read, or nothing the run has yet.
    settings_.loaded(read.complete() ? std::optional(current_settings()) : std::nullopt);
    if (!read.complete()) {
        platform().message_box("TARNLOW.INI not found.  Commencing setup.", "Bummer...",
                               platform::message_box_exclamation_ok);
        app_.form2().show_modal();
    }
}

void Form1::save_before_ending() {
    settings_.save_before_ending(current_settings());
}

}  // namespace tarnlow
