// The form runtime's side of the platform: the event sink that finds, by their native ids, the
// form and control an event belongs to and runs the handler there. What the events that belong
// to no form mean is the program's, told through the hooks below.
#pragma once

#include "platform/platform.h"
#include "runtime/id_table.h"

namespace tarnlow {

class Control;
class Form;
class Timer;

class FormRuntime : public platform::EventSink {
  public:
    explicit FormRuntime(platform::Platform& platform) : platform_(platform) {
        platform_.set_event_sink(this);
    }
    FormRuntime(const FormRuntime&) = delete;
    FormRuntime& operator=(const FormRuntime&) = delete;

    platform::Platform& platform() const { return platform_; }

    // Routes a click (a check box turned over first), close box, state change, shell callback,
    // timer tick or function key to its form; the rest goes to the hooks.
    void on_event(const platform::Event& event) override;

    // Bookkeeping of native ids, kept by the forms, controls and timers as they are created
    // and destroyed.
    void register_window(platform::WindowId id, Form* form);
    void unregister_window(platform::WindowId id);
    void register_control(platform::ControlId id, Control* control);
    void unregister_control(platform::ControlId id);
    void register_timer(platform::TimerId id, Timer* timer);
    void unregister_timer(platform::TimerId id);

  protected:
    // The program's forms are gone by then: it stops taking events.
    ~FormRuntime() { platform_.set_event_sink(nullptr); }

    // The user's session is ending.
    virtual void on_end_session() {}
    // The process ends now, without its windows.
    virtual void on_process_ending() {}
    // The desktop's notification area appeared or went away.
    virtual void on_notification_area(bool /*present*/) {}
    // Item `item` of the tray menu of `form`'s window, picked in a menu the host drew itself.
    virtual void on_tray_menu_chosen(Form& /*form*/, int /*item*/) {}

  private:
    platform::Platform& platform_;
    IdTable<platform::WindowId, Form> windows_;
    IdTable<platform::ControlId, Control> controls_;
    IdTable<platform::TimerId, Timer> timers_;
};

}  // namespace tarnlow
