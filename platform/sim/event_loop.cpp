// The simulated event loop: every wait of the program, at the top level or nested, takes the
// next scripted step; the steps turn into the events a user would cause.
#include <algorithm>

#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

using platform::Event;
using platform::WindowId;

void SimPlatform::deliver(const Event& event) {
    if (sink_ != nullptr && !ended_) {
        sink_->on_event(event);
    }
}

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
    wait_until([this] { return ended_; });
    return 0;
}

void SimPlatform::run_modal(WindowId window) {
    if (live_window(window) == nullptr) {
        return;
    }
    Wait modal;
    modal.kind = Wait::Kind::modal;
    modal.window = window;
    const WaitScope scope(waits_, std::move(modal));
    wait_until([this, window] { return live_window(window) == nullptr; });
}

void SimPlatform::message_box(std::string_view text, std::string_view title, int style) {
    Wait box;
    box.kind = Wait::Kind::message_box;
    box.title.assign(title);
    box.text.assign(text);
    box.style = style;
    const WaitScope scope(waits_, std::move(box));
    wait_until([this, &scope] { return !waits_[scope.index].open; });
}

int SimPlatform::popup_menu(WindowId owner, const std::vector<std::string>& captions) {
    Wait menu;
    menu.kind = Wait::Kind::menu;
    menu.window = owner;
    menu.items = captions;
    const WaitScope scope(waits_, std::move(menu));
    wait_until([this, &scope] { return !waits_[scope.index].open; });
    return waits_[scope.index].chosen;
}

void SimPlatform::end_program() {
    ended_ = true;
    windows_.clear();
    controls_.clear();
    timers_.clear();
    throw ProgramEnded{};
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
            const Window* shown = window(wait->window);
            return shown != nullptr ? shown->desc.name : std::string();
        }
    }
    return {};
}

// --- User actions ------------------------------------------------------------------------------

bool SimPlatform::click(const std::string& window_name, const std::string& control_name) {
    Window* target = live_window(window_name);
    if (target == nullptr) {
        return false;
    }
    const WindowId window = id_of(*target);
    // A minimized window shows only its taskbar button: none of its controls can be clicked.
    if (!takes_input(*target, window) || target->state == platform::WindowState::minimized) {
        return false;
    }
    for (const auto id : target->controls) {
        Control& control = controls_.at(static_cast<std::uint32_t>(id));
        if (control.desc.name != control_name) {
            continue;
        }
        if (!shows_surface(id)) {
            return false;  // covered: the user cannot reach it
        }
        deliver(Event::click(window, id));
        return true;
    }
    return false;
}

bool SimPlatform::press_close_box(const std::string& window_name) {
    Window* target = live_window(window_name);
    if (target == nullptr || !target->desc.close_box ||
        target->desc.border == platform::WindowBorder::none ||
        !takes_input(*target, id_of(*target))) {
        return false;
    }
    deliver(Event::close_box(id_of(*target)));
    return true;
}

bool SimPlatform::press_function_key(const std::string& window_name, int number) {
    Window* target = live_window(window_name);
    if (target == nullptr || !target->visible || !takes_input(*target, id_of(*target))) {
        return false;
    }
    deliver(Event::function_key(id_of(*target), number));
    return true;
}

bool SimPlatform::change_state(const std::string& window_name, platform::WindowState state) {
    Window* target = live_window(window_name);
    if (target == nullptr || !takes_input(*target, id_of(*target))) {
        return false;
    }
    if (state == platform::WindowState::minimized
            ? !target->desc.minimize_box || target->state == state
            // Only a minimized window with a taskbar button can be restored from the taskbar.
            : !target->desc.in_taskbar || target->state != platform::WindowState::minimized) {
        return false;
    }
    target->state = state;
    deliver(Event::state_changed(id_of(*target), state));
    return true;
}

bool SimPlatform::minimize(const std::string& window_name) {
    return change_state(window_name, platform::WindowState::minimized);
}

bool SimPlatform::restore(const std::string& window_name) {
    return change_state(window_name, platform::WindowState::normal);
}

bool SimPlatform::choose_menu_item(const std::string& name) {
    if (waits_.empty() || waits_.back().kind != Wait::Kind::menu || !waits_.back().open) {
        return false;
    }
    Wait& menu = waits_.back();
    if (name == "-") {
        menu.open = false;
        menu.chosen = -1;
        return true;
    }
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        std::string plain = menu.items[i];
        plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
        if (plain != "-" && plain == name) {
            menu.open = false;
            menu.chosen = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool SimPlatform::press_ok() {
    if (waits_.empty() || waits_.back().kind != Wait::Kind::message_box || !waits_.back().open) {
        return false;
    }
    waits_.back().open = false;
    return true;
}

}  // namespace tarnlow::sim
