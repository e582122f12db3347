// The terminal platform's side of the timer grid: its clock, CLOCK_MONOTONIC (which wall-clock
// changes do not move), and its one wake-up, the timeout of the event loop's poll, which ends
// when the next tick falls due.
#pragma once

#include <time.h>

#include <optional>

#include "platform/timer_grid.h"

namespace tarnlow::tty {

platform::TimerGrid::Time monotonic_now();

// How long the poll waits for input when the next tick is due at `due`: not at all once it
// has come, without limit when no timer is awake.
std::optional<timespec> poll_timeout(std::optional<platform::TimerGrid::Time> due,
                                     platform::TimerGrid::Time now);

}  // namespace tarnlow::tty
