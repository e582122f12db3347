// The settings file of one run, as the program keeps it: held for this instance alone, read
// once at the start (a file it cannot read set aside, a file of someone else's kept before it
// is replaced, or either left untouched where that fails), written within a minute of a
// change and at the end, and every trouble told to the user.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/settings_keeper.h"

namespace tarnlow {

class SettingsStore {
  public:
    explicit SettingsStore(platform::Platform& system) : system_(system) {}

    // Holds the file, or tells the user that another instance has it and ends the program;
    // then reads it. Whoever applies what was read says what the file holds with loaded():
    // the settings it gave, or nullopt when it gave none whole.
    SettingsRead load();
    void loaded(const std::optional<Settings>& on_disk) { keeper_.loaded(on_disk); }

    // Writes `now` at the end of the run. A failure is told with Retry, which tries again, and
    // Cancel, which gives up; a file left alone since the start is not tried and is told once.
    void save(const Settings& now);
    // One sampling tick: writes `now` when the keeper says it is due; a failure is told once.
    void save_when_due(const Settings& now);
    // The process ends now without its windows: writes `now`. Nothing can be shown any more:
    // a failure goes unreported, as the process ends anyway.
    void save_before_ending(const Settings& now);

  private:
    // Writes `now` where the file may be written; the failure, or empty. `tell`: the user may
    // be told of what happens to the old file.
    std::string write(const Settings& now, bool tell);
    // A file of someone else's is renamed out of the way before the first save, and the user
    // told where it is; false when it could not be, and the file is then left alone.
    bool set_aside_foreign_file(bool tell);

    platform::Platform& system_;
    SettingsKeeper keeper_;
};

}  // namespace tarnlow
