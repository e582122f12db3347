// The settings file of one run, as the program keeps it: held for this instance alone, read
// once at the start (a file it cannot read set aside, or kept untouched where that fails),
// written within a minute of a change and at the end, and every trouble told to the user.
#pragma once

#include <string>

#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/settings_keeper.h"

namespace tarnlow {

class SettingsStore {
  public:
    explicit SettingsStore(platform::Platform& system) : system_(system) {}

    // Holds the file, or tells the user that another instance has it and ends the program;
    // then reads it. Whoever applies what was read says what the file holds with loaded().
    SettingsRead load();
    void loaded(const Settings& on_disk) { keeper_.loaded(on_disk); }

    // Writes `now` at the end of the run; a failure is told.
    void save(const Settings& now);
    // One sampling tick: writes `now` when the keeper says it is due; a failure is told once.
    void save_when_due(const Settings& now);
    // The process ends now without its windows: writes `now`. Nothing can be shown any more:
    // a failure goes unreported, as the process ends anyway.
    void save_before_ending(const Settings& now) {
        [[maybe_unused]] const auto failure = write(now);
    }

  private:
    // Writes `now` where the file may be written; the failure, or empty.
    std::string write(const Settings& now);

    platform::Platform& system_;
    SettingsKeeper keeper_;
};

}  // namespace tarnlow
