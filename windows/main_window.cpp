#include "windows/main_window.h"

#include "monitor/marquee.h"
#include "settings/setup_dialog.h"
#include "windows/about_window.h"
#include "windows/application.h"

namespace tarnlow {

using platform::ControlKind;

namespace {

constexpr double collapsed_height = 1320;  // twips
constexpr double expanded_height = 1935;   // twips
constexpr double panel_out_twips = 840;    // Frame1's top when the panel is out
constexpr int panel_steps = 14;            // the slide's steps, 4 pixels each at 96 dpi
constexpr int panel_key = 2;               // F2

// The ticker option decides who writes the caption, by its exact value: the ticker at 1, the
// sampling tick's plain figure at 0. Any other value the file or the dialog gives (2, a grey
// check box; -1; 0.5) has neither write it, so the caption keeps what was last written.
bool ticker_runs(const MbValue& marquee_on) {
    return marquee_on.number() == 1;
}
bool plain_caption_shown(const MbValue& marquee_on) {
    return marquee_on.number() == 0;
}

}  // namespace

Form1::Form1(Application& app)
    : Form(app, "Form1"),
      Command4(*this, "Command4", ControlKind::button, nullptr, {1680, 480, 255, 195}, "", 0),
      Frame1(*this, "Frame1", ControlKind::frame, nullptr, {0, 840, 3975, 615}, ""),
      Command2(*this, "Command2", ControlKind::button, &Frame1, {120, 240, 975, 255}, "Setup", 1),
      Command3(*this, "Command3", ControlKind::button, &Frame1, {1200, 240, 975, 255}, "Reset", 2),
      Command1(*this, "Command1", ControlKind::button, &Frame1, {3480, 240, 375, 255}, "?", 3),
      Frame2(*this, "Frame2", ControlKind::frame, nullptr, {0, 0, 3975, 855}, ""),
      Label1(*this, "Label1", ControlKind::label, &Frame2, {120, 240, 3645, 255}, ""),
      Label2(*this, "Label2", ControlKind::label, &Frame2, {120, 480, 3615, 255}, ""),
      Timer1(*this, "Timer1", 500),
      Timer2(*this, "Timer2", 100),
      app_(app),
      settings_(app.platform()) {
    Label1.set_centred(true);
    Label2.set_centred(true);
    Command1.set_spoken_name("About");  // "?" opens the About window
    // The widest figure the lines are laid out for.
    const MbValue widest = MbValue::real(999999.9);
    FigureTexts texts;
    Label1.set_widest_caption(texts.run_line(widest, widest));
    Label2.set_widest_caption(texts.record_line(widest, widest));
    Timer2.set_asleep(true);  // the ticker option starts off
}

platform::WindowDesc Form1::desc() const {
    return {.name = "Form1",
            .caption = "Quorvane Tarnlow 1.30",
            .bounds = {1365, 2190, 3990, 1530},
            .border = platform::WindowBorder::fixed_dialog,
            .close_box = true,
            .minimize_box = true,
            .maximize_box = false,
            .in_taskbar = true,
            .icon = platform::IconId::program};
}

double Form1::twips_per_unit() const {
    return platform().screen().twips_per_pixel_x;
}

double Form1::panel_out() const {
    // In the form's pixels, so the panel travels the same distance on the screen at any dpi.
    return panel_out_twips / twips_per_unit();
}

void Form1::set_marqueeOn(const MbValue& value) {
    marqueeOn_ = value;
    Timer2.set_asleep(!ticker_runs(value));
}

const MbValue* Form1::value(std::string_view name) const {
    if (name == "SwapSize")
        return &figures.SwapSize;
    if (name == "minSize")
        return &figures.minSize;
    if (name == "maxSize")
        return &figures.maxSize;
    if (name == "absminSize")
        return &figures.absminSize;
    if (name == "absmaxSize")
        return &figures.absmaxSize;
    if (name == "marqueeOn")
        return &marqueeOn_;
    if (name == "IconMode")
        return &IconMode;
    if (name == "X")
        return &X;
    return nullptr;
}

void Form1::Form_Load() {
    set_height(collapsed_height);
    refresh();
    Frame1.set_top(0);
    register_tray();
    figures.minSize = MbValue::int32(100000);
    figures.maxSize = MbValue::int16(0);
    figures.absminSize = MbValue::int32(100000);
    figures.absmaxSize = MbValue::int16(0);
    figures.sampled = false;
    IconMode = MbValue::int16(0);
    set_marqueeOn(MbValue::int16(0));
    load_settings();
}

void Form1::Form_Unload() {
    settings_.save(current_settings());
    remove_tray_icon();
    platform().end_program(platform::exit_normal);
}

void Form1::on_timer(Timer& timer) {
    if (&timer == &Timer1) {
        Timer1_Timer();
    } else if (&timer == &Timer2) {
        Timer2_Timer();
    }
}

void Form1::Timer1_Timer() {
    // A status that is no sample changes nothing: the figures, the caption, the status lines
    // and the tooltip keep the last sample. Only a change of the options may still be saved.
    const std::optional<double> sample = swap_size_mb(platform().memory_status());
    if (!sample) {
        settings_.save_when_due(current_settings());
        return;
    }
    figures.SwapSize = MbValue::real(*sample);
    platform().yield();
    update_run_figures(figures);
    const std::string& caption = texts_.caption(figures.SwapSize);
    if (plain_caption_shown(marqueeOn_)) {
        set_caption(caption);
        refresh();
    }
    if (window_state() == platform::WindowState::minimized) {
        refresh_tray(caption);
    }
    update_records(figures);
    Label1.set_caption(texts_.run_line(figures.minSize, figures.maxSize));
    Label2.set_caption(texts_.record_line(figures.absminSize, figures.absmaxSize));
    settings_.save_when_due(current_settings());
}

void Form1::Timer2_Timer() {
    if (!ticker_runs(marqueeOn_)) {
        return;
    }
    const std::string& text = ticker_.of(figures);
    platform().yield();
    set_caption(rotate_left(text, X));
    X = next_offset(X, text.size());
}

void Form1::on_click(Control& control) {
    if (&control == &Frame2) {
        Frame2_Click();
    } else if (&control == &Frame1) {
        Frame1_Click();
    } else if (&control == &Command1) {
        app_.form3().show_modal();
    } else if (&control == &Command2) {
        app_.form2().show_modal();
    } else if (&control == &Command3) {
        Command3_Click();
    }
}

void Form1::on_function_key(int number) {
    if (number != panel_key) {
        return;
    }
    if (Frame1.Top() < panel_out()) {
        Frame2_Click();
    } else {
        Frame1_Click();
    }
}

void Form1::panel_step(int step) {
    // The last step lands on panel_out() itself, whatever the division's rounding.
    const double t = step == panel_steps ? panel_out() : panel_out() * step / panel_steps;
    Frame1.set_top(t);
    set_height((expanded_height - collapsed_height) * (t / panel_out()) + collapsed_height);
    Frame1.refresh();
}

void Form1::Frame2_Click() {
    if (Frame1.Top() < panel_out()) {
        for (int step = 0; step <= panel_steps; ++step) {
            panel_step(step);
        }
    }
}

void Form1::Frame1_Click() {
    for (int step = panel_steps; step >= 0; --step) {
        panel_step(step);
    }
}

void Form1::Command3_Click() {
    reset(figures);
}

}  // namespace tarnlow
