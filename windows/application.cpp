#include "windows/application.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "settings/setup_dialog.h"
#include "tray/tray_icon_host.h"
#include "windows/about_window.h"
#include "windows/main_window.h"

namespace tarnlow {

Application::Application(platform::Platform& platform)
    : FormRuntime(platform),
      tray_icon_host_(std::make_unique<frmTrayIcon>(*this)),
      form1_(std::make_unique<Form1>(*this)),
      form2_(std::make_unique<Form2>(*this, *form1_)),
      form3_(std::make_unique<Form3>(*this)) {}

Application::~Application() {
    // Windows go before the sink does.
    form1_.reset();
    form3_.reset();
    form2_.reset();
    tray_icon_host_.reset();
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
    return platform().run();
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

void Application::on_event(const platform::Event& event) {
    // Nothing unwinds into the platform's frames (a window procedure, Qt's event handling).
    try {
        FormRuntime::on_event(event);
    } catch (const std::exception& error) {
        end_after(platform(), error);
    }
}

void Application::on_end_session() {
    // The session ends as if the main window were closed: the records are saved.
    if (form1_->loaded()) {
        form1_->unload();
    }
}

void Application::on_process_ending() {
    if (form1_->loaded()) {
        form1_->save_before_ending();
    }
}

void Application::on_notification_area(bool present) {
    if (form1_->loaded()) {
        form1_->notification_area_changed(present);
    }
}

void Application::on_tray_menu_chosen(Form& form, int item) {
    if (&form == form1_.get()) {
        form1_->tray_menu_chosen(item);
    }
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
