#include "settings/settings_store.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace tarnlow {

namespace {

constexpr const char* unreadable_file_name = "tarnlow.ini.unreadable";
constexpr const char* not_saved = "The settings and records could not be saved.\r\n";
constexpr const char* left_as_it_is = "\r\nIt was left as it is.";

// The parts of a text one after the other. (Joined here once: chains of std::string `+` at
// every message would be inlined with a temporary string per step.)
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

// Tells the user of a trouble with the file, under the program's name.
void warn(platform::Platform& system, std::initializer_list<std::string_view> parts) {
    system.message_box(joined(parts), "Tarnlow", platform::message_box_exclamation_ok);
}

}  // namespace

SettingsRead SettingsStore::load() {
    // One instance per settings file: a second one would overwrite the records of the first.
    if (!system_.hold_file(settings_file_name)) {
        warn(system_, {"Tarnlow is already running with the tarnlow.ini of this folder.\r\n"
                       "This one ends and leaves the file to it."});
        system_.end_program(platform::exit_another_instance);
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
            // Read as any settings file, but never destroyed: its bytes are kept aside when
            // the first save replaces it.
            keeper_.set_set_aside_first(!could_be_settings_text(file.contents));
            break;
        }
        case platform::FileRead::Result::missing:
            break;
        case platform::FileRead::Result::not_regular:
            // A pipe, a device, a directory or another user's link is not the user's records:
            // left alone, never written to.
            warn(system_, {file.problem, "\r\nIt is left as it is."});
            keeper_.leave_alone(joined({file.problem, left_as_it_is}));
            break;
        case platform::FileRead::Result::unavailable:
            // It may well hold the records: the run starts from the start values and the file
            // stays as it is, for the next run to read.
            warn(system_, {file.problem,
                           "\r\nIt is left as it is and will not be replaced in "
                           "this run."});
            keeper_.leave_alone(
                joined({"tarnlow.ini could not be read at the start of this run.", left_as_it_is}));
            break;
        case platform::FileRead::Result::unreadable: {
            // Its bytes may be the records: they are kept, beside it or in place.
            const platform::SetAside aside =
                system_.set_file_aside(settings_file_name, unreadable_file_name);
            if (aside.problem.empty()) {
                warn(system_, {file.problem, "\r\nIt was kept as ", aside.name,
                               "; a new tarnlow.ini will be written."});
            } else {
                keeper_.leave_alone(
                    joined({"tarnlow.ini could not be read at the start.", left_as_it_is}));
                warn(system_, {file.problem, "\r\n", aside.problem,
                               "\r\nIt is left as it is and will not be replaced."});
            }
            break;
        }
    }
    return read;
}

bool SettingsStore::set_aside_foreign_file(bool tell) {
    const platform::SetAside aside =
        system_.set_file_aside(settings_file_name, unreadable_file_name);
    keeper_.set_set_aside_first(false);
    constexpr const char* foreign = "tarnlow.ini held something other than Tarnlow's settings.";
    if (!aside.problem.empty()) {
        keeper_.leave_alone(joined({foreign, "\r\n", aside.problem, left_as_it_is}));
        return false;
    }
    if (tell) {
        warn(system_,
             {foreign, "\r\nIt was kept as ", aside.name, "; a new tarnlow.ini is written."});
    }
    return true;
}

std::string SettingsStore::write(const Settings& now, bool tell) {
    if (!keeper_.held()) {
        return {};  // not held (another instance has it, or it was never read): never written
    }
    if (keeper_.left_alone() || (keeper_.set_aside_first() && !set_aside_foreign_file(tell))) {
        return keeper_.why_left_alone();
    }
    std::string text = settings_text(now);
    std::string failure = system_.replace_file(settings_file_name, text);
    if (failure.empty()) {
        keeper_.saved(now, text);
    } else {
        keeper_.tried();
    }
    return failure;
}

void SettingsStore::save(const Settings& now) {
    if (keeper_.held() && keeper_.left_alone()) {
        // Said at the start; the end says what it means for the run, once.
        warn(system_, {not_saved, keeper_.why_left_alone()});
        return;
    }
    // The program still ends, but the user learns that the records were not kept, and may
    // free what the save needs (space on the disk, a permission) and try again.
    for (;;) {
        const std::string failure = write(now, true);
        if (failure.empty()) {
            return;
        }
        if (keeper_.left_alone()) {
            warn(system_, {not_saved, failure});
            return;
        }
        const auto choice = system_.message_box(joined({not_saved, failure}), "Tarnlow",
                                                platform::message_box_exclamation_retry_cancel);
        if (choice != platform::MessageBoxChoice::retry) {
            return;
        }
    }
}

void SettingsStore::save_when_due(const Settings& now) {
    if (!keeper_.held() || keeper_.left_alone() || !keeper_.due(now)) {
        return;
    }
    const std::string failure = write(now, true);
    if (!failure.empty() && keeper_.first_time_failing(failure)) {
        warn(system_, {not_saved, failure});
    }
}

void SettingsStore::save_before_ending(const Settings& now) {
    [[maybe_unused]] const auto failure = write(now, false);
}

}  // namespace tarnlow
