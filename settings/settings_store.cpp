#include "settings/settings_store.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace tarnlow {

namespace {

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

SettingsRead SettingsStore::load() {
    // One instance per settings file: a second one would overwrite the records of the first.
    if (!system_.hold_file(settings_file_name)) {
        warn(system_, {"Tarnlow is already running with the tarnlow.ini of this folder.\r\n"
                       "This one ends and leaves the file to it."});
        system_.end_program();
    }
    keeper_.set_held();
    const platform::FileRead file = system_.read_file(settings_file_name, settings_size_limit);
    SettingsRead read;
    switch (file.result) {
        case platform::FileRead::Result::read: {
            std::size_t at = 0;
            SettingsReader reader([&file, &at]() -> int {
                return at < file.contents.size() ? static_cast<unsigned char>(file.contents[at++])
                                                 : -1;
            });
            read = read_settings(reader);
            break;
        }
        case platform::FileRead::Result::missing:
            break;
        case platform::FileRead::Result::not_regular:
            // A pipe, a device or a directory is not the user's records: left alone, and the
            // save refuses to replace it.
            warn(system_, {file.problem, "\r\nIt is left as it is."});
            break;
        case platform::FileRead::Result::unreadable: {
            // Its bytes may be the records: they are kept, beside it or in place.
            const platform::SetAside aside =
                system_.set_file_aside(settings_file_name, unreadable_file_name);
            if (aside.problem.empty()) {
                warn(system_, {file.problem, "\r\nIt was kept as ", aside.name,
                               "; a new tarnlow.ini will be written."});
            } else {
                keeper_.set_keep_existing_file();
                warn(system_, {file.problem, "\r\n", aside.problem,
                               "\r\nIt is left as it is and will not be replaced."});
            }
            break;
        }
    }
    return read;
}

std::string SettingsStore::write(const Settings& now) {
    if (!keeper_.held()) {
        return {};  // another instance has the file
    }
    if (keeper_.keep_existing_file()) {
        return "tarnlow.ini could not be read at the start and is left as it is.";
    }
    std::string failure = system_.replace_file(settings_file_name, settings_text(now));
    if (failure.empty()) {
        keeper_.saved(now);
    } else {
        keeper_.tried();
    }
    return failure;
}

void SettingsStore::save(const Settings& now) {
    const std::string failure = write(now);
    if (!failure.empty()) {
        // The program still ends, but the user learns that the records were not kept.
        warn(system_, {not_saved, failure});
    }
}

void SettingsStore::save_when_due(const Settings& now) {
    if (!keeper_.held() || !keeper_.due(now)) {
        return;
    }
    const std::string failure = write(now);
    if (!failure.empty() && keeper_.first_time_failing(failure)) {
        warn(system_, {not_saved, failure});
    }
}

}  // namespace tarnlow
