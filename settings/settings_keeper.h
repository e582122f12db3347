// When the settings file is written during a run: a new record or a changed option is on the
// disk within a minute of being seen, at most once a minute while they keep changing, and
// nothing is written while nothing changes. It counts the sampling timer's ticks, so keeping
// the file costs no wake-up of its own.
#pragma once

#include <string>

#include "settings/settings_file.h"

namespace tarnlow {

class SettingsKeeper {
  public:
    // A minute of the sampling timer's 500 ms ticks.
    static constexpr int ticks_between_saves = 120;

    // The program holds the file for itself: only then is it ever written.
    bool held() const { return held_; }
    void set_held() { held_ = true; }

    // The file was read (or found missing) at the start; it holds `on_disk`.
    void loaded(const Settings& on_disk) {
        on_disk_ = on_disk;
        ticks_ = 0;
    }

    // One sampling tick: whether the settings now differ from the file and the last save (or
    // the start) is at least a minute ago.
    bool due(const Settings& now) {
        if (ticks_ < ticks_between_saves) {
            ++ticks_;
        }
        return ticks_ >= ticks_between_saves && !(now == on_disk_);
    }

    // A save was tried: the next one waits a minute, whatever its outcome.
    void tried() { ticks_ = 0; }
    void saved(const Settings& on_disk) {
        on_disk_ = on_disk;
        ticks_ = 0;
    }

    // An unreadable file that could not be set aside is never replaced.
    bool keep_existing_file() const { return keep_existing_; }
    void set_keep_existing_file() { keep_existing_ = true; }

    // A periodic save that fails says so once, not every minute; the save at the end always
    // says so.
    bool first_time_failing(const std::string& failure) {
        if (failure == failure_shown_) {
            return false;
        }
        failure_shown_ = failure;
        return true;
    }

  private:
    Settings on_disk_;
    int ticks_ = 0;
    bool held_ = false;
    bool keep_existing_ = false;
    std::string failure_shown_;
};

}  // namespace tarnlow
