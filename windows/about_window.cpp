#include "windows/about_window.h"

#include "windows/application.h"

namespace tarnlow {

using platform::ControlKind;

namespace {

constexpr double window_width = 4350;
constexpr double window_height = 3645;

// The maker's placeholders: reserved example domains and no real person or place.
constexpr const char* contact_address = "tarnlow@example.org";
constexpr const char* web_address = "https://tarnlow.example.org/";
constexpr const char* postal_address[] = {"Quorvane Software", "1 Example Way",
                                          "Exampleton EX1 0AA"};
constexpr const char* notice[] = {"Copyright (C) Quorvane Software.",
                                  "Freely distributable; no warranty."};

}  // namespace

Form3::Form3(Application& app)
    : Form(app, "Form3"),
      // Under Frame1 and first in tab order, so it takes the focus and no visible control
      // shows a focus mark.
      Command2(*this, "Command2", ControlKind::button, nullptr, {3360, 840, 735, 255}, "Command2",
               0),
      Frame1(*this, "Frame1", ControlKind::frame, nullptr, {0, 0, 4335, 1455}, ""),
      Image1(*this, "Image1", ControlKind::picture, &Frame1, {120, 240, 480, 480}, ""),
      Label1(*this, "Label1", ControlKind::label, &Frame1, {840, 240, 2535, 255},
             "Quorvane Tarnlow v1.30"),
      Label2(*this, "Label2", ControlKind::label, &Frame1, {840, 480, 2655, 255},
             "Written by the Quorvane team"),
      Label3(*this, "Label3", ControlKind::label, &Frame1, {840, 840, 3015, 255}, notice[0]),
      Label4(*this, "Label4", ControlKind::label, &Frame1, {840, 1080, 2895, 255}, notice[1]),
      Frame2(*this, "Frame2", ControlKind::frame, nullptr, {0, 1440, 4335, 1815}, ""),
      List1(*this, "List1", ControlKind::list_box, &Frame2, {120, 240, 4095, 1425}, "", 2),
      Command1(*this, "Command1", ControlKind::button, nullptr, {3120, 3360, 1095, 255}, "Okay",
               1) {
    Image1.set_picture(platform::IconId::program);
}

platform::WindowDesc Form3::desc() const {
    // Its designed place is not used: the load handler centres it.
    return {.name = "Form3",
            .caption = "About Tarnlow",
            .bounds = {1140, 1515, window_width, window_height},
            .border = platform::WindowBorder::fixed_dialog,
            .close_box = false,
            .minimize_box = false,
            .maximize_box = false,
            .in_taskbar = false,
            .icon = platform::IconId::host};
}

void Form3::Form_Load() {
    const platform::ScreenMetrics screen = platform().screen();
    move((screen.width_twips - Width()) / 2, (screen.height_twips - Height()) / 2);
    List1.add_item("Please direct comments, suggestions, and ");
    List1.add_item(std::string("bug reports via eMail to ") + contact_address + ".");
    List1.add_item(" ");
    List1.add_item("For the latest updates on Tarnlow, check out the");
    List1.add_item(std::string("homepage at ") + web_address + ".");
    List1.add_item(" ");
    List1.add_item("This release is deemed as donation-ware.  There ");
    List1.add_item("are no obligations; however, monetary contributions");
    List1.add_item("are greatly appreciated and will help support the");
    List1.add_item("development of this and other projects in the future.");
    List1.add_item("Please send your donation to:");
    List1.add_item("");
    for (const char* line : postal_address) {
        List1.add_item(line);
    }
    List1.add_item("");
    List1.add_item("Your donation also ensures you the eMailing of");
    List1.add_item("future updates of this program, so please enclose");
    List1.add_item("an eMail address as well.");
    List1.add_item("");
    for (const char* line : notice) {
        List1.add_item(line);
    }
}

void Form3::on_click(Control& control) {
    if (&control == &Command1) {
        unload();
    }
}

}  // namespace tarnlow
