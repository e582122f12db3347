#include "windows/application.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "settings/setup_dialog.h"
#include "tray/tray_icon_host.h"
#include "windows/about_window.h"
#include "windows/form.h"
#include "windows/main_window.h"

namespace tarnlow {

using platform::Event;

Application::Application(platform::Platform& platform)
    : platform_(platform),
      tray_icon_host_(std::make_unique<frmTrayIcon>(*this)),
      form2_(std::make_unique<Form2>(*this)),
      form3_(std::make_unique<Form3>(*this)),
      form1_(std::make_unique<Form1>(*this)) {
    platform_.set_event_sink(this);
}

Application::~Application() {
    // Windows go before the sink does.
    form1_.reset();
    form3_.reset();
    form2_.reset();
    tray_icon_host_.reset();
    platform_.set_event_sink(nullptr);
}

Form1& Application::form1() {
    form1_->load();
    return *form1_;
}

Form2& Application::form2() {
    form2_->load();
    return *form2_;
}

Form3& Application::form3() {
    form3_->load();
    return *form3_;
}

frmTrayIcon& Application::tray_icon_host() {
    tray_icon_host_->load();
    return *tray_icon_host_;
}

Form* Application::find_form(std::string_view name) const {
    for (Form* form :
         {static_cast<Form*>(form1_.get()), static_cast<Form*>(form2_.get()),
          static_cast<Form*>(form3_.get()), static_cast<Form*>(tray_icon_host_.get())}) {
        if (form->name() == name) {
            return form;
        }
    }
    return nullptr;
}

int Application::run() {
    form1().show();
    return platform_.run();
}

namespace {

// The one rule for a failure nothing else handles, on every platform: the user is told what
// failed and the program ends at once with exit code 1. Nothing half-done is written; the
// records saved within the last minute stay.
[[noreturn]] void end_after(platform::Platform& platform, const std::exception& error) {
    const std::string text =
        std::string("Tarnlow met an unexpected error and has to stop:\n").append(error.what());
    platform.end_with_failure(text);
    std::abort();  // not reached: the compiler does not carry [[noreturn]] through a virtual call
}

}  // namespace

void Application::on_event(const Event& event) {
    // Nothing unwinds into the platform's frames (a window procedure, Qt's event handling).
    try {
        route(event);
    } catch (const std::exception& error) {
        end_after(platform_, error);
    }
}

void Application::route(const Event& event) {
    switch (event.kind) {
        case Event::Kind::timer:
            if (Timer* const timer = timers_.find(event.timer)) {
                dispatch_timer(*timer);
            }
            return;
        case Event::Kind::end_session:
            // The session ends as if the main window were closed: the records are saved.
            if (form1_->loaded()) {
                form1_->unload();
            }
            return;
        case Event::Kind::notification_area:
            if (form1_->loaded()) {
                form1_->notification_area_changed(event.value != 0);
            }
            return;
        case Event::Kind::process_ending:
            if (form1_->loaded()) {
                form1_->save_before_ending();
            }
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
        if (&form == form1_.get()) {
            form1_->tray_menu_chosen(event.value);
        }
    } else if (event.kind == Event::Kind::function_key) {
        form.on_function_key(event.value);
    } else {
        form.on_shell_callback(event.mouse_code());
    }
}

void Application::dispatch_timer(Timer& timer) {
    // The platform delivers no tick to an asleep timer nor into its own running handler.
    timer.form_.on_timer(timer);
}

void Application::register_window(platform::WindowId id, Form* form) {
    windows_.set(id, form);
}
void Application::unregister_window(platform::WindowId id) {
    windows_.erase(id);
}
void Application::register_control(platform::ControlId id, Control* control) {
    controls_.set(id, control);
}
void Application::unregister_control(platform::ControlId id) {
    controls_.erase(id);
}
void Application::register_timer(platform::TimerId id, Timer* timer) {
    timers_.set(id, timer);
}
void Application::unregister_timer(platform::TimerId id) {
    timers_.erase(id);
}

int run_program(platform::Platform& platform) {
    try {
        Application application(platform);
        return application.run();
    } catch (const std::exception& error) {
        end_after(platform, error);
    }
}

}  // namespace tarnlow
