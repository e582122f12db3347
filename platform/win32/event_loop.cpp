// The Win32 event loop: the message pump, the yield, the modal waits, the dialog keys and the
// program's end.
#include "platform/win32/win32_platform.h"

#include <utility>

namespace tarnlow::win32 {

using platform::ControlKind;
using platform::Event;
using platform::WindowId;

void Win32Platform::run_modal(WindowId window) {
    Window* target = find_window(window);
    if (target == nullptr) {
        return;
    }
    Modal modal{window, {}};
    for (const auto& other : windows_) {
        if (other->id() != window && IsWindowEnabled(other->hwnd()) != 0) {
            EnableWindow(other->hwnd(), FALSE);
            modal.disabled.push_back(other->id());
        }
    }
    modals_.push_back(std::move(modal));
    target->set_visible(true);
    // The modal loop: everything goes on (timers, the shell's callbacks, other windows'
    // painting) but the disabled windows take no input, until the window is destroyed.
    while (find_window(window) != nullptr) {
        MSG message{};
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT belongs to the outermost loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) {
            break;
        }
        dispatch(message);
    }
    release_modal(window);
}

void Win32Platform::release_modal(WindowId window) {
    for (auto modal = modals_.begin(); modal != modals_.end(); ++modal) {
        if (modal->window != window) {
            continue;
        }
        for (const WindowId disabled : modal->disabled) {
            if (Window* other = find_window(disabled)) {
                EnableWindow(other->hwnd(), TRUE);
            }
        }
        modals_.erase(modal);
        return;
    }
}

int Win32Platform::run() {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            return static_cast<int>(message.wParam);
        }
        if (got == -1) {
            return 1;
        }
        dispatch(message);
    }
}

void Win32Platform::yield() {
    // A sampling tick's handler yields a moment after its WM_TIMER was taken, and a queue
    // hands out WM_TIMER only when it holds no sent, posted or input message nor a paint:
    // timers come last. So the first yield in that dispatch finds nothing pending but other
    // timers, whose ticks the grid's run delivers anyway, and costs no look. (Under Wine each
    // look is a round trip to its server, a wake-up of its own every tick.) What arrives from
    // then on is taken by the loop a moment later, as if it had come after the yield.
    if (std::exchange(queue_empty_at_timer_, false)) {
        return;
    }
    // Otherwise the queue's status word first: its high word names the kinds of message in
    // the queue now (posted, input, timers, paints, messages sent from other threads), so an
    // empty queue costs one look and no removal. Then only what is there is taken.
    // PM_NOYIELD: Wine yields the processor after a PeekMessage that finds nothing, which
    // costs a sched_yield and a wake-up on the tick that ends the loop.
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
        return;
    }
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD) != 0) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

void Win32Platform::end_program(int exit_code) {
    // No handler runs any more; the windows and the icon go at once, then the process.
    stop_events();
    tray_.remove();
    modals_.clear();
    destroy_all();
    // A second instance ends here after telling the user another one has the settings file:
    // that one's window comes to the front, where the user looks for it.
    settings_hold_.bring_holder_forward();
    ExitProcess(static_cast<UINT>(exit_code));
}

void Win32Platform::destroy_all() {
    timers_.clear();
    controls_.clear();
    // Out of the table first: destroying a window sends messages that may look windows up.
    std::vector<std::unique_ptr<Window>> gone = std::move(windows_);
    windows_.clear();
    gone.clear();
}

void Win32Platform::dispatch(MSG& message) {
    if (message.message == WM_KEYDOWN && handle_dialog_key(message)) {
        return;
    }
    TranslateMessage(&message);
    // Every caller takes from the whole queue, with no filter (GetMessage or PeekMessage
    // with 0, 0), so the order of kinds holds for what it took.
    queue_empty_at_timer_ = message.message == WM_TIMER;
    DispatchMessageA(&message);
    queue_empty_at_timer_ = false;
}

bool Win32Platform::handle_dialog_key(const MSG& message) {
    // The program's own focus order, not the z-order the dialog manager would follow: the
    // windows stack their controls in one order and tab through them in another.
    if (message.wParam >= VK_F1 && message.wParam <= VK_F12) {
        // Function keys are the logic's (F10 arrives as a system key and opens no menu here).
        Window* window = find_window(GetAncestor(message.hwnd, GA_ROOT));
        if (window == nullptr || (message.lParam & (1 << 30)) != 0) {
            return window != nullptr;  // a key held down repeats: pressed once
        }
        deliver(Event::function_key(window->id(), static_cast<int>(message.wParam - VK_F1) + 1));
        return true;
    }
    if (message.wParam != VK_TAB && message.wParam != VK_RETURN) {
        return false;
    }
    Window* window = find_window(GetAncestor(message.hwnd, GA_ROOT));
    if (window == nullptr) {
        return false;
    }
    if (message.wParam == VK_TAB) {
        window->move_focus(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    // There are no default buttons: Enter presses the push button that has the focus.
    if (Control* control = find_control(message.hwnd);
        control != nullptr && control->kind == ControlKind::button) {
        on_command(message.hwnd, BN_CLICKED);
        return true;
    }
    return false;
}

void Win32Platform::on_end_session() {
    // Every top-level window is told; the program's unload runs once.
    if (session_ended_) {
        return;
    }
    session_ended_ = true;
    deliver(Event::end_session());
}

}  // namespace tarnlow::win32
