#include "runtime/form.h"

#include <utility>

#include "runtime/form_runtime.h"

namespace tarnlow {

using platform::WindowId;
using platform::WindowState;

Form::Form(FormRuntime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {}

Form::~Form() {
    if (loaded()) {
        runtime_.unregister_window(window_);
        platform().destroy_window(window_);
    }
}

platform::Platform& Form::platform() const {
    return runtime_.platform();
}

void Form::load() {
    if (loaded()) {
        return;
    }
    platform::WindowDesc laid_out = desc();
    laid_out_for_text_ = !widens_when_shown();
    stretch_ = laid_out_for_text_ ? stretch_for_text() : 1;
    laid_out.bounds.width *= stretch_;
    const double scale = twips_per_unit();
    for (Control* control : controls_) {
        control->bounds_.top = control->desc_.bounds.top / scale;
        control->bounds_.height = control->desc_.bounds.height / scale;
    }
    lay_out_across();
    update_cover(false);
    caption_ = laid_out.caption;
    bounds_ = laid_out.bounds;
    state_ = WindowState::normal;
    visible_ = false;
    displayed_ = false;
    icon_ = laid_out.icon;
    laid_out.bounds = placement();
    placed_ = laid_out.bounds;
    window_ = platform().create_window(laid_out);
    runtime_.register_window(window_, this);
    for (Control* control : controls_) {
        control->create();
    }
    place();  // in the frame the platform now expects for the window
    for (Timer* timer : timers_) {
        timer->create();
    }
    Form_Load();
}

void Form::unload() {
    // Once at a time: a second request while the handler waits in a message box (the end of
    // the session arriving while the close box's save is reported) adds nothing.
    if (!loaded() || unloading_) {
        return;
    }
    unloading_ = true;
    Form_Unload();
    unloading_ = false;
    if (!loaded()) {
        return;  // the handler unloaded the form itself
    }
    const WindowId window = window_;
    for (Timer* timer : timers_) {
        timer->forget();
    }
    for (Control* control : controls_) {
        control->forget();
    }
    runtime_.unregister_window(window);
    window_ = WindowId::none;
    visible_ = false;
    platform().destroy_window(window);
}

void Form::show() {
    load();
    set_visible(true);
    if (!displayed_ && loaded()) {
        displayed_ = true;
        Form_Resize();
    }
}

void Form::show_modal() {
    show();
    if (loaded()) {
        platform().run_modal(window_);
    }
}

void Form::set_caption(std::string_view caption) {
    if (caption_ == caption) {
        return;
    }
    caption_.assign(caption);
    if (loaded()) {
        platform().set_window_caption(window_, caption_);
    }
}

void Form::move(double left, double top) {
    if (bounds_.left == left && bounds_.top == top) {
        return;
    }
    bounds_.left = left;
    bounds_.top = top;
    place();
}

void Form::set_height(double height) {
    if (bounds_.height == height) {
        return;
    }
    bounds_.height = height;
    place();
    Form_Resize();
}

void Form::set_window_state(WindowState state) {
    if (state_ != state) {
        state_ = state;
        if (loaded()) {
            // Laid out before its state first changes: a window made minimized has no
            // appearance to hurry, and is sent no bounds while minimized (changed then, it
            // came back normal when shown, under Qt and openbox).
            finish_layout();
            platform().set_window_state(window_, state_);
        }
    }
    Form_Resize();
}

void Form::set_visible(bool visible) {
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    if (!loaded()) {
        return;
    }
    platform().set_window_visible(window_, visible_);
    if (visible_) {
        finish_layout();  // after the platform shows it: see widens_when_shown
    }
}

void Form::set_icon(platform::IconId icon) {
    if (icon_ == icon) {
        return;
    }
    icon_ = icon;
    if (loaded()) {
        platform().set_window_icon(window_, icon_);
    }
}

void Form::refresh() {
    if (loaded()) {
        platform().repaint(window_);
    }
}

std::uint32_t Form::native_handle() {
    load();
    return platform().native_window_handle(window_);
}

Control* Form::find_control(std::string_view name) const {
    for (Control* control : controls_) {
        if (control->name() == name) {
            return control;
        }
    }
    return nullptr;
}

void Form::on_click(Control&) {}

void Form::on_close_box() {
    unload();
}

void Form::on_user_state(WindowState state) {
    if (state_ == state) {
        return;
    }
    state_ = state;
    Form_Resize();
}

void Form::on_shell_callback(platform::MouseCode) {}

void Form::on_timer(Timer&) {}

void Form::on_function_key(int) {}

}  // namespace tarnlow
