// The simulated event loop: every wait of the program, at the top level or nested, takes the
// next scripted step (input.cpp turns the steps into the events a user would cause).
#include <algorithm>

#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

using platform::Event;
using platform::WindowId;

namespace {

// A nested wait on the stack of waits for as long as it lasts, whatever ends it.
struct WaitScope {
    WaitScope(std::vector<SimPlatform::Wait>& stack, SimPlatform::Wait wait)
        : waits(stack), index(stack.size()) {
        waits.push_back(std::move(wait));
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
    ~WaitScope() { waits.resize(index); }

    std::vector<SimPlatform::Wait>& waits;
    const std::size_t index;
};

}  // namespace

template <typename Done>
void SimPlatform::wait_until(Done done) {
    while (!done()) {
        if (input_ == nullptr) {
            throw ProgramEnded{};  // nothing can ever happen: the run cannot go on
        }
        input_->next();
    }
}

int SimPlatform::run() {
    wait_until([this] { return ended(); });
    return 0;
}

void SimPlatform::run_modal(WindowId window) {
    if (find_window(window) == nullptr) {
        return;
    }
    Wait modal;
    modal.kind = Wait::Kind::modal;
    modal.window = window;
    nested_wait(std::move(modal));
}

int SimPlatform::nested_wait(Wait wait) {
    const WaitScope scope(waits_, std::move(wait));
    wait_until([this, &scope] {
        const Wait& current = waits_[scope.index];
        return current.kind == Wait::Kind::modal ? find_window(current.window) == nullptr
                                                 : !current.open;
    });
    return waits_[scope.index].chosen;
}

void SimPlatform::end_program(int exit_code) {
    stop_events();
    exit_code_ = exit_code;
    windows_.clear();
    controls_.clear();
    timers_.clear();
    throw ProgramEnded{};
}

void SimPlatform::end_with_failure(std::string_view text) {
    failure_.assign(text);
    tray_icons_.clear();
    end_program(platform::exit_failure);
}

const SimPlatform::Wait* SimPlatform::innermost(Wait::Kind kind) const {
    for (auto wait = waits_.rbegin(); wait != waits_.rend(); ++wait) {
        if (wait->kind == kind && wait->open) {
            return &*wait;
        }
    }
    return nullptr;
}

std::string SimPlatform::modal_name() const {
    for (auto wait = waits_.rbegin(); wait != waits_.rend(); ++wait) {
        if (!wait->open) {
            continue;
        }
        if (wait->kind == Wait::Kind::message_box) {
            return "MsgBox";
        }
        if (wait->kind == Wait::Kind::modal) {
            const Window* shown = find_window(wait->window);
            return shown != nullptr ? shown->desc.name : std::string();
        }
    }
    return {};
}

// --- User actions ------------------------------------------------------------------------------

void SimPlatform::yield() {
    // Only what is already due runs; a yield never moves the clock or reads input.
    run_due_ticks();
}

}  // namespace tarnlow::sim
