// The program: its window objects, what the events that belong to no window mean to it, and
// its start.
#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.h"
#include "runtime/form_runtime.h"

namespace tarnlow {

class Form;
class Form1;
class Form2;
class Form3;
class frmTrayIcon;

class Application final : public FormRuntime {
  public:
    explicit Application(platform::Platform& platform);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // The program's windows. As with any reference to a window, these load it when it is not
    // loaded yet.
    Form1& form1();
    Form2& form2();
    Form3& form3();
    frmTrayIcon& tray_icon_host();

    // A window by its name, loaded or not, without loading it; nullptr for an unknown name.
    Form* find_form(std::string_view name) const;

    // Loads and shows the main window, then runs the platform's event loop.
    int run();

    // Routes the event as the runtime does; a failure nothing else handled ends the program.
    void on_event(const platform::Event& event) override;

  protected:
    void on_end_session() override;
    void on_process_ending() override;
    void on_notification_area(bool present) override;
    void on_tray_menu_chosen(Form& form, int item) override;

  private:
    // Declared so that the tray host outlives the main window that owns its icon, and the
    // main window is there for the Setup dialog, which is handed its options.
    std::unique_ptr<frmTrayIcon> tray_icon_host_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form3> form3_;
};

// Runs the whole program on a platform; returns the process exit code.
int run_program(platform::Platform& platform);

}  // namespace tarnlow
