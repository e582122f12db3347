/*
 * Turns each platform event into a call on the object registered under its native id, or into a
 * hook when it concerns the program as a whole. The register and unregister functions fill the id
 * tables that the dispatch reads, so an object must be entered before its events can reach it. The
 * tables hold bare pointers, so it must also be taken out before it is destroyed.
 */
#include "runtime/form_runtime.h"

#include "runtime/form.h"

namespace tarnlow {

using platform::Event;

void FormRuntime::on_event(const Event& event) {
    // Ticks are routed by timer id alone: the timer knows its form, so the event's window is not
    // looked at.
    if (event.kind == Event::Kind::timer) {
        // The platform delivers no tick to an asleep timer nor into its own running handler.
        if (Timer* const timer = timers_.find(event.timer)) {
            timer->form_.on_timer(*timer);
        }
        return;
    }
    // An event for a window or control no longer loaded (it went while the event was on its
    // way) is dropped.
    Form* const form = windows_.find(event.window);
    switch (event.kind) {
        case Event::Kind::timer:
            return;  // above
        // This hook and the next two run even when the window lookup found nothing.
        case Event::Kind::end_session:
            on_end_session();
            return;
        case Event::Kind::notification_area:
            on_notification_area(event.value != 0);
            return;
        case Event::Kind::process_ending:
            on_process_ending();
            return;
        case Event::Kind::click:
            if (Control* const control = controls_.find(event.control);
                control != nullptr && form != nullptr) {
                if (control->kind() == platform::ControlKind::check_box) {
                    // Before the handler, so that on_click finds the box in its new state.
                    control->turn_over();
                }
                form->on_click(*control);
            }
            return;
        case Event::Kind::close_box:
            if (form != nullptr) {
                form->on_close_box();
            }
            return;
        case Event::Kind::state_changed:
            if (form != nullptr) {
                form->on_user_state(event.window_state());
            }
            return;
        case Event::Kind::shell_callback:
            if (form != nullptr) {
                form->on_shell_callback(event.mouse_code());
            }
            return;
        case Event::Kind::tray_menu_chosen:
            if (form != nullptr) {
                on_tray_menu_chosen(*form, event.value);
            }
            return;
        case Event::Kind::function_key:
            if (form != nullptr) {
                form->on_function_key(event.value);
            }
            return;
        case Event::Kind::frame_changed:
            if (form != nullptr) {
                // Borders may have changed size; place() works out the rectangle again and moves
                // the window only if it differs.
                form->place();
            }
            return;
    }
}

void FormRuntime::register_window(platform::WindowId id, Form* form) {
    windows_.set(id, form);
}
void FormRuntime::unregister_window(platform::WindowId id) {
    windows_.erase(id);
}
void FormRuntime::register_control(platform::ControlId id, Control* control) {
    controls_.set(id, control);
}
void FormRuntime::unregister_control(platform::ControlId id) {
    controls_.erase(id);
}
void FormRuntime::register_timer(platform::TimerId id, Timer* timer) {
    timers_.set(id, timer);
}
void FormRuntime::unregister_timer(platform::TimerId id) {
    timers_.erase(id);
}

}  // namespace tarnlow
