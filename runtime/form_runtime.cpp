#include "runtime/form_runtime.h"

#include "runtime/form.h"

namespace tarnlow {

using platform::Event;

void FormRuntime::on_event(const Event& event) {
    switch (event.kind) {
        case Event::Kind::timer:
            // The platform delivers no tick to an asleep timer nor into its own running handler.
            if (Timer* const timer = timers_.find(event.timer)) {
                timer->form_.on_timer(*timer);
            }
            return;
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
            if (Control* const found = controls_.find(event.control)) {
                if (Form* const form = windows_.find(event.window)) {
                    if (found->kind() == platform::ControlKind::check_box) {
                        found->turn_over();
                    }
                    form->on_click(*found);
                }
            }
            return;
        case Event::Kind::close_box:
        case Event::Kind::state_changed:
        case Event::Kind::shell_callback:
        case Event::Kind::tray_menu_chosen:
        case Event::Kind::function_key:
        case Event::Kind::frame_changed:
            break;
    }
    Form* const found = windows_.find(event.window);
    if (found == nullptr) {
        return;
    }
    Form& form = *found;
    if (event.kind == Event::Kind::close_box) {
        form.on_close_box();
    } else if (event.kind == Event::Kind::state_changed) {
        form.on_user_state(event.window_state());
    } else if (event.kind == Event::Kind::tray_menu_chosen) {
        on_tray_menu_chosen(form, event.value);
    } else if (event.kind == Event::Kind::function_key) {
        form.on_function_key(event.value);
    } else if (event.kind == Event::Kind::frame_changed) {
        form.place();
    } else {
        form.on_shell_callback(event.mouse_code());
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
