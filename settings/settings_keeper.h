// When the settings file is written during a run: a new record or a changed option is on the
// disk within a minute of being seen, at most once a minute while they keep changing, and
// nothing is written while the file would get the text it holds. It counts the sampling
// timer's ticks, so keeping the file costs no wake-up of its own.
#pragma once

#include <optional>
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

    // The file was read at the start: it holds `on_disk`, or nothing the run would write (no
    // file, too few lines) when it is nullopt.
    void loaded(const std::optional<Settings>& on_disk) {
        on_disk_ = on_disk;
        on_disk_text_ = on_disk ? std::optional(settings_text(*on_disk)) : std::nullopt;
        ticks_ = 0;
    }

    // One sampling tick: whether the file would now get another text than the one it holds
    // (the text of what it gave at the start, or of the last save) and the last save (or the
    // start) is at least a minute ago. The texts decide, not the values: 1.0 read from the
    // file and 1 from a check box are the same line " 1 ".
    bool due(const Settings& now) {
        if (ticks_ < ticks_between_saves) {
            ++ticks_;
        }
        if (ticks_ < ticks_between_saves || (on_disk_ && now == *on_disk_)) {
            return false;
        }
        if (on_disk_text_ && *on_disk_text_ == settings_text(now)) {
            on_disk_ = now;  // the same text: these values need no text built again
            return false;
        }
        return true;
    }

    // A save was tried: the next one waits a minute, whatever its outcome.
    void tried() { ticks_ = 0; }
    void saved(const Settings& on_disk, const std::string& text) {
        on_disk_ = on_disk;
        on_disk_text_ = text;
        ticks_ = 0;
    }

    // A file the program told the user it leaves as it is (a directory, a pipe, a link of
    // another user, a file it could not read or set aside) gets no save attempt in this run;
    // `why` is what the end of the run tells.
    bool left_alone() const { return !left_alone_.empty(); }
    const std::string& why_left_alone() const { return left_alone_; }
    void leave_alone(std::string why) { left_alone_ = std::move(why); }

    // The file holds what the program never writes: it is set aside before the first save.
    bool set_aside_first() const { return set_aside_first_; }
    void set_set_aside_first(bool pending) { set_aside_first_ = pending; }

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
    std::optional<Settings> on_disk_;
    std::optional<std::string> on_disk_text_;
    int ticks_ = 0;
    bool held_ = false;
    bool set_aside_first_ = false;
    std::string left_alone_;
    std::string failure_shown_;
};

}  // namespace tarnlow
