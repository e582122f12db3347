// The program: its window objects, the routing of platform events to them, and its start.
#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.h"
#include "windows/id_table.h"

namespace tarnlow {

class Control;
class Form;
class Form1;
class Form2;
class Form3;
class Timer;
class frmTrayIcon;

class Application final : public platform::EventSink {
  public:
    explicit Application(platform::Platform& platform);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    platform::Platform& platform() const { return platform_; }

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

    void on_event(const platform::Event& event) override;

    // Bookkeeping of native ids, kept by the form runtime.
    void register_window(platform::WindowId id, Form* form);
    void unregister_window(platform::WindowId id);
    void register_control(platform::ControlId id, Control* control);
    void unregister_control(platform::ControlId id);
    void register_timer(platform::TimerId id, Timer* timer);
    void unregister_timer(platform::TimerId id);

  private:
    // Hands an event to the form, control or timer it belongs to.
    void route(const platform::Event& event);
    void dispatch_timer(Timer& timer);

    platform::Platform& platform_;
    // Declared so that the tray host outlives the main window that owns its icon.
    std::unique_ptr<frmTrayIcon> tray_icon_host_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<Form3> form3_;
    std::unique_ptr<Form1> form1_;

    IdTable<platform::WindowId, Form> windows_;
    IdTable<platform::ControlId, Control> controls_;
    IdTable<platform::TimerId, Timer> timers_;
};

// Runs the whole program on a platform; returns the process exit code.
int run_program(platform::Platform& platform);

}  // namespace tarnlow
