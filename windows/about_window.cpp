#include "windows/about_window.h"

#include <iterator>
#include <string>
#include <vector>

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

// The lines of List1, in order.
std::vector<std::string> list_lines() {
    std::vector<std::string> lines{
        "Please direct comments, suggestions, and ",
        std::string("bug reports via eMail to ") + contact_address + ".",
        " ",
        "For the latest updates on Tarnlow, check out the",
        std::string("homepage at ") + web_address + ".",
        " ",
        "This release is deemed as donation-ware.  There ",
        "are no obligations; however, monetary contributions",
        "are greatly appreciated and will help support the",
        "development of this and other projects in the future.",
        "Please send your donation to:",
        "",
    };
    lines.insert(lines.end(), std::begin(postal_address), std::end(postal_address));
    lines.insert(lines.end(), {"", "Your donation also ensures you the eMailing of",
                               "future updates of this program, so please enclose",
                               "an eMail address as well.", ""});
    lines.insert(lines.end(), std::begin(notice), std::end(notice));
    return lines;
}

}  // namespace

Form3::Form3(FormRuntime& runtime)
    : Form(runtime, "Form3"),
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
    // Every row is shown whole: the window is laid out wide enough for the widest.
    List1.set_lines_to_show(list_lines());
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
    for (const std::string& line : list_lines()) {
        List1.add_item(line);
    }
}

void Form3::on_click(Control& control) {
    if (&control == &Command1) {
        unload();
    }
}

}  // namespace tarnlow
