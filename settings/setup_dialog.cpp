#include "settings/setup_dialog.h"

#include "monitor/number_text.h"
#include "windows/application.h"
#include "windows/main_window.h"

namespace tarnlow {

using platform::ControlKind;

Form2::Form2(Application& app)
    : Form(app, "Form2"),
      // Under Frame1 and first in tab order: it holds the focus when the dialog opens, so no
      // visible control shows a focus mark and Enter does nothing until the user moves on.
      Command2(*this, "Command2", ControlKind::button, nullptr, {1920, 240, 375, 255}, "Command2",
               0),
      Frame1(*this, "Frame1", ControlKind::frame, nullptr, {0, 0, 2535, 975}, "Options", 3),
      Check1(*this, "Check1", ControlKind::check_box, &Frame1, {120, 240, 1575, 255},
             "Marquee Mode", 4),
      Check2(*this, "Check2", ControlKind::check_box, &Frame1, {120, 600, 2055, 255},
             "Minimize to System Tray", 5),
      Command3(*this, "Command3", ControlKind::button, nullptr, {2640, 240, 1095, 255}, "Ok", 1),
      Command1(*this, "Command1", ControlKind::button, nullptr, {2640, 600, 1095, 255}, "Cancel",
               2) {}

platform::WindowDesc Form2::desc() const {
    // Its designed place is not used: the load handler centres it.
    return {.name = "Form2",
            .caption = "Setup",
            .bounds = {1890, 5160, 3825, 1065},
            .border = platform::WindowBorder::fixed_dialog,
            .close_box = true,
            .minimize_box = false,
            .maximize_box = false,
            .in_taskbar = false,
            .icon = platform::IconId::setup};
}

int check_value_of(double option) {
    const auto whole = to_int16(option);
    if (!whole || *whole < 0 || *whole > 2) {
        return 0;
    }
    return *whole;
}

void Form2::Form_Load() {
    const platform::ScreenMetrics screen = platform().screen();
    move((screen.width_twips - Width()) / 2, (screen.height_twips - Height()) / 2);
    const Form1& main = app().form1();
    Check1.set_value(check_value_of(main.marqueeOn().number()));
    Check2.set_value(check_value_of(main.IconMode.number()));
}

void Form2::on_click(Control& control) {
    if (&control == &Command3) {  // Ok
        Form1& main = app().form1();
        main.set_marqueeOn(MbValue::int16(static_cast<std::int16_t>(Check1.value())));
        main.IconMode = MbValue::int16(static_cast<std::int16_t>(Check2.value()));
        unload();
    } else if (&control == &Command1) {  // Cancel
        unload();
    }
}

}  // namespace tarnlow
