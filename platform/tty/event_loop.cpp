// The wait, the queue and the screen: what the loop, the nested waits and the yield share.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/tty/curses_api.h"
#include "platform/tty/tty_platform.h"

namespace tarnlow::tty {

using platform::Event;
using platform::WindowId;

void TtyPlatform::collect(bool block) {
    // Blocking, the wait ends when the next tick falls due or a held Escape times out; with
    // neither, only when something arrives.
    std::optional<timespec> timeout = timespec{0, 0};
    if (block) {
        std::optional<platform::TimerGrid::Time> due = timers_.next_due();
        if (escape_held_) {
            due = due ? std::min(*due, escape_deadline_) : escape_deadline_;
        }
        timeout = poll_timeout(due, monotonic_now());
    }
    const timespec* wait = timeout ? &*timeout : nullptr;
    pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {input_open_ ? STDIN_FILENO : -1, POLLIN, 0}};
    if (ppoll(fds, 2, wait, nullptr) < 0 && errno != EINTR) {
        std::perror("tarnlow: poll");
        std::abort();
    }

    // The signal pipe is read only when the poll says it holds something: an idle tick then
    // costs the poll alone. A signal that interrupts the poll is read by the next one, at once.
    const SignalPipe::Arrived arrived =
        (fds[0].revents & POLLIN) != 0 ? signals_.drain() : SignalPipe::Arrived{};
    if (arrived.resized) {
        pending_.push_back(Pending{Pending::Kind::resize});
    }
    if (arrived.end_session) {
        pending_.push_back(Pending{Pending::Kind::end_session});
    }
    // What is still to read comes first; a hangup often arrives with POLLIN set, and reads
    // that then find nothing mean the same.
    if ((fds[1].revents & POLLIN) != 0) {
        read_terminal_input();
    }
    if (input_open_ && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        terminal_gone();
    }
    if (escape_held_ && monotonic_now() >= escape_deadline_) {
        release_escape();
    }
    // The ticks due now run in turn after what arrived before them.
    if (const auto due = timers_.next_due(); due && *due <= monotonic_now()) {
        pending_.push_back(Pending{Pending::Kind::timer});
    }
}

void TtyPlatform::read_terminal_input() {
    for (bool first = true;; first = false) {
        const int code = wgetch(stdscr);
        if (code == ERR) {
            // Readable, yet nothing to read: the terminal's end of input (a hangup) or an
            // error reading it. Left open, the poll would report it for ever.
            int waiting = 0;
            if (first && (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0)) {
                terminal_gone();
            }
            return;
        }
        if (code == KEY_MOUSE) {
            MEVENT mouse{};
            if (getmouse(&mouse) == OK) {
                take_mouse(mouse.x, mouse.y, static_cast<unsigned long>(mouse.bstate));
            }
            continue;
        }
        if (code == KEY_RESIZE) {
            pending_.push_back(Pending{Pending::Kind::resize});
            continue;
        }
        take_key(code);
    }
}

void TtyPlatform::terminal_gone() {
    // Nobody is left to use the program: the session ends, and what would wait for an answer
    // is dismissed (see pump).
    if (!input_open_) {
        return;
    }
    input_open_ = false;
    release_escape();
    pending_.push_back(Pending{Pending::Kind::end_session});
}

bool TtyPlatform::dismiss_dialogs() {
    // With the terminal gone no one can answer: every open message box and menu closes as
    // Escape closes it, and a message's text goes to standard error, where it may still be
    // read (a log, a redirection).
    bool dismissed = false;
    for (const Overlay& overlay : overlays_) {
        if (const auto* box = std::get_if<MessageBox*>(&overlay);
            box != nullptr && !(*box)->closed) {
            std::string text;
            for (const std::string& line : (*box)->lines) {
                text.append(text.empty() ? "" : "\n").append(line);
            }
            std::fprintf(stderr, "tarnlow: %s\n", text.c_str());
            std::fflush(stderr);
        }
        std::visit(
            [&](auto* open) {
                if (!open->closed) {
                    press(*open, KeyPress{Key::escape});
                    dismissed = true;
                }
            },
            overlay);
    }
    return dismissed;
}

void TtyPlatform::pump(bool block) {
    if (!input_open_ && dismiss_dialogs()) {
        block = false;  // the waits of the dialogs just closed end now
    }
    if (pending_.empty()) {
        collect(block);
    }
    while (!pending_.empty()) {
        const Pending item = pending_.front();
        pending_.pop_front();
        dispatch(item);
    }
    show_screen();
}

void TtyPlatform::dispatch(const Pending& item) {
    switch (item.kind) {
        case Pending::Kind::key:
            on_key(item.code);
            break;
        case Pending::Kind::mouse:
            on_mouse(item.column, item.row, item.buttons);
            break;
        case Pending::Kind::timer:
            timers_.run_due(
                [this](platform::TimerId id, WindowId owner) { deliver(Event::tick(id, owner)); });
            break;
        case Pending::Kind::end_session:
            // Once while the end runs, however many requests arrive (a closed terminal sends
            // two hangups); its message boxes wait for an answer, or close with the terminal.
            if (!ending_) {
                ending_ = true;
                deliver(Event::end_session());
                ending_ = false;  // the program chose to go on
            }
            break;
        case Pending::Kind::resize:
            terminal_.update_size();
            changed();
            show_screen();  // at once, not after the rest of the batch
            break;
    }
}

void TtyPlatform::show_screen() {
    if (!dirty_) {
        return;
    }
    dirty_ = false;
    compose();
    wnoutrefresh(stdscr);
    doupdate();  // curses sends the terminal only the cells that differ
}

bool TtyPlatform::too_small() const {
    const CellRect area = desktop();
    if (area.width < 20 || area.height < 3) {
        return true;
    }
    for (WindowId id : scene_.z_order()) {
        const Window* window = scene_.find_window(id);
        if (window != nullptr && scene_.shown(*window) &&
            !area.contains(scene_.cells(*window, area).box)) {
            return true;
        }
    }
    for (const Overlay& overlay : overlays_) {
        const CellRect box =
            std::visit([&](const auto* open) { return layout_of(*open, area).box; }, overlay);
        if (!area.contains(box)) {
            return true;
        }
    }
    return false;
}

void TtyPlatform::compose() {
    werase(stdscr);
    const CellRect area = desktop();
    const Canvas whole(CellRect{0, 0, terminal_.columns(), terminal_.lines()});
    if (too_small()) {
        // Windows cut by the terminal's edge would be garbage: say what is wrong instead.
        taskbar_ = TaskbarLayout{};
        // Windows come in from an edge they would cross, so what the scene needs is the size
        // of its largest box, message boxes and menus included, and the taskbar's line.
        int needed_columns = 20;
        int needed_lines = 4;
        const auto need = [&](const CellRect& box) {
            needed_columns = std::max(needed_columns, box.width);
            needed_lines = std::max(needed_lines, box.height + 1);
        };
        for (WindowId id : scene_.z_order()) {
            const Window* window = scene_.find_window(id);
            if (window != nullptr && scene_.shown(*window)) {
                need(scene_.cells(*window, area).box);
            }
        }
        for (const Overlay& overlay : overlays_) {
            need(std::visit([&](const auto* open) { return layout_of(*open, area).box; }, overlay));
        }
        const std::string size =
            std::to_string(terminal_.columns()) + "x" + std::to_string(terminal_.lines());
        const std::string needed =
            std::to_string(needed_columns) + "x" + std::to_string(needed_lines);
        // Only this shows, wrapped to the width, and only the resize and Ctrl-C act.
        const std::string parts[] = {
            "Terminal too small (" + size + ").", "Tarnlow needs " + needed + ".",
            "Enlarge it to see the windows.", "Press Ctrl-C to end Tarnlow."};
        int row = 0;
        for (const std::string& part : parts) {
            for (const std::string& line : wrap_words(part, terminal_.columns())) {
                whole.text(0, row++, line, &part == parts ? attr_bold : attr_normal);
            }
        }
        return;
    }
    const Canvas desk = whole.clipped(area);
    Window* active = overlays_.empty() ? input_window() : nullptr;
    for (WindowId id : scene_.z_order()) {
        const Window* window = scene_.find_window(id);
        if (window != nullptr && scene_.shown(*window)) {
            draw_window(desk, scene_, *window, area, window == active);
        }
    }
    for (const Overlay& overlay : overlays_) {
        std::visit([&](const auto* open) { draw(desk, *open, area); }, overlay);
    }
    std::vector<TaskbarEntry> entries;
    for (WindowId id : scene_.z_order()) {
        const Window* window = scene_.find_window(id);
        if (window != nullptr && window->visible && window->desc.in_taskbar) {
            entries.push_back(TaskbarEntry{id, window->caption,
                                           window->state == platform::WindowState::minimized});
        }
    }
    // The taskbar keeps its buttons in the order the windows were made, not the stacking.
    std::sort(entries.begin(), entries.end(),
              [](const TaskbarEntry& a, const TaskbarEntry& b) { return a.window < b.window; });
    taskbar_ = draw_taskbar(whole, area.bottom(), area.width, entries, tray_.shown());
}

// -- The waits ------------------------------------------------------------------------------

int TtyPlatform::run() {
    while (!scene_.empty()) {
        pump(true);
    }
    return 0;
}

void TtyPlatform::yield() {
    // No poll of its own: every handler runs right after the loop's poll, which has already
    // read what had arrived into the queue, so what is pending is that queue's rest and a tick
    // fallen due since (the clock is read without a system call). What arrives on the
    // terminal from here on is read by the loop's next poll, a moment later, as if it had come
    // after the yield.
    if (const auto due = timers_.next_due();
        due && *due <= monotonic_now() &&
        std::none_of(pending_.begin(), pending_.end(),
                     [](const Pending& item) { return item.kind == Pending::Kind::timer; })) {
        pending_.push_back(Pending{Pending::Kind::timer});
    }
    while (!pending_.empty()) {
        const Pending item = pending_.front();
        pending_.pop_front();
        dispatch(item);
    }
    show_screen();
}

void TtyPlatform::run_modal(WindowId id) {
    Window* window = scene_.find_window(id);
    if (window == nullptr) {
        return;
    }
    modal_stack_.push_back(id);
    window->visible = true;
    scene_.raise(id);
    changed();
    while (scene_.find_window(id) != nullptr) {
        pump(true);
    }
    std::erase(modal_stack_, id);
    changed();
}

void TtyPlatform::end_program(int exit_code) {
    terminal_.restore();
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

void TtyPlatform::end_with_failure(std::string_view text) {
    // The terminal back first, so the message can be read where the user typed the command.
    terminal_.restore();
    std::fprintf(stderr, "tarnlow: %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace tarnlow::tty
