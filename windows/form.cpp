#include "windows/form.h"

#include <utility>

#include "windows/application.h"

namespace tarnlow {

using platform::ControlId;
using platform::Rect;
using platform::WindowId;
using platform::WindowState;

// --- Control -------------------------------------------------------------------------------

Control::Control(Form& form, std::string name, platform::ControlKind kind, Control* container,
                 Rect design_twips, std::string caption, int tab_index)
    : form_(form),
      name_(std::move(name)),
      kind_(kind),
      container_(container),
      design_twips_(design_twips),
      design_caption_(std::move(caption)),
      tab_index_(tab_index) {
    form_.controls_.push_back(this);
}

Rect Control::twips_bounds() const {
    const double scale = form_.twips_per_unit();
    return {bounds_.left * scale, bounds_.top * scale, bounds_.width * scale,
            bounds_.height * scale};
}

void Control::create() {
    const double scale = form_.twips_per_unit();
    bounds_ = {design_twips_.left / scale, design_twips_.top / scale, design_twips_.width / scale,
               design_twips_.height / scale};
    caption_ = design_caption_;
    value_ = 0;
    lines_.clear();
    platform::ControlSpec desc;
    desc.name = name_;
    desc.kind = kind_;
    desc.parent = container_ != nullptr ? container_->id_ : ControlId::none;
    desc.bounds = design_twips_;
    desc.caption = caption_;
    desc.centred = centred_;
    desc.tab_index = tab_index_;
    desc.picture = picture_;
    desc.spoken_name = spoken_name_;
    id_ = form_.platform().create_control(form_.window_, desc);
    form_.app_.register_control(id_, this);
}

void Control::forget() {
    form_.app_.unregister_control(id_);
    id_ = ControlId::none;
}

void Control::set_top(double top) {
    if (bounds_.top == top) {
        return;
    }
    bounds_.top = top;
    if (id_ != ControlId::none) {
        form_.platform().set_control_bounds(id_, twips_bounds());
    }
}

void Control::set_caption(std::string_view caption) {
    if (caption_ == caption) {
        return;
    }
    caption_.assign(caption);
    if (id_ != ControlId::none) {
        form_.platform().set_control_caption(id_, caption_);
    }
}

void Control::set_value(int value) {
    if (value_ == value) {
        return;
    }
    value_ = value;
    if (id_ != ControlId::none) {
        form_.platform().set_check_value(id_, value_);
    }
}

void Control::add_item(std::string line) {
    if (id_ != ControlId::none) {
        form_.platform().append_list_line(id_, line);
    }
    lines_.push_back(std::move(line));
}

void Control::refresh() {
    if (id_ != ControlId::none) {
        form_.platform().repaint(form_.window_, id_);
    }
}

// --- Timer ---------------------------------------------------------------------------------

Timer::Timer(Form& form, std::string name, int interval_ms)
    : form_(form), name_(std::move(name)), interval_ms_(interval_ms) {
    form_.timers_.push_back(this);
}

void Timer::create() {
    id_ = form_.platform().create_timer(form_.window_, interval_ms_);
    form_.app_.register_timer(id_, this);
    if (asleep_) {
        form_.platform().set_timer_asleep(id_, true);
    }
}

void Timer::forget() {
    form_.app_.unregister_timer(id_);
    id_ = platform::TimerId::none;
}

void Timer::set_asleep(bool asleep) {
    if (asleep_ == asleep) {
        return;
    }
    asleep_ = asleep;
    if (id_ != platform::TimerId::none) {
        form_.platform().set_timer_asleep(id_, asleep_);
    }
}

// --- Form ----------------------------------------------------------------------------------

Form::Form(Application& app, std::string name) : app_(app), name_(std::move(name)) {}

Form::~Form() {
    if (loaded()) {
        app_.unregister_window(window_);
        platform().destroy_window(window_);
    }
}

platform::Platform& Form::platform() const {
    return app_.platform();
}

void Form::load() {
    if (loaded()) {
        return;
    }
    const platform::WindowSpec desc = design();
    caption_ = desc.caption;
    bounds_ = desc.bounds;
    state_ = WindowState::normal;
    visible_ = false;
    displayed_ = false;
    icon_ = desc.icon;
    window_ = platform().create_window(desc);
    app_.register_window(window_, this);
    for (Control* control : controls_) {
        control->create();
    }
    for (Timer* timer : timers_) {
        timer->create();
    }
    Form_Load();
}

void Form::unload() {
    if (!loaded()) {
        return;
    }
    Form_Unload();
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
    app_.unregister_window(window);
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
    if (loaded()) {
        platform().set_window_bounds(window_, bounds_);
    }
}

void Form::set_height(double height) {
    if (bounds_.height == height) {
        return;
    }
    bounds_.height = height;
    if (loaded()) {
        platform().set_window_bounds(window_, bounds_);
    }
    Form_Resize();
}

void Form::set_window_state(WindowState state) {
    if (state_ != state) {
        state_ = state;
        if (loaded()) {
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
    if (loaded()) {
        platform().set_window_visible(window_, visible_);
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

void Form::on_check_changed(Control& control, int value) {
    // The platform has already toggled the box: keep the model in step without sending back.
    control.value_ = value;
}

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

void Form::on_mouse_move(double, double) {}

void Form::on_timer(Timer&) {}

}  // namespace tarnlow
