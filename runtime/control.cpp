// A form's controls and timers: what they show, kept in step with their native objects.
#include <algorithm>
#include <utility>

#include "runtime/form.h"
#include "runtime/form_runtime.h"

namespace tarnlow {

using platform::ControlId;
using platform::Rect;

// --- Control -------------------------------------------------------------------------------

Control::Control(Form& form, std::string name, platform::ControlKind kind, Control* container,
                 Rect bounds_twips, std::string caption, int tab_index)
    : form_(form), container_(container) {
    desc_.name = std::move(name);
    desc_.kind = kind;
    desc_.bounds = bounds_twips;
    desc_.caption = std::move(caption);
    desc_.tab_index = tab_index;
    // The form keeps a plain pointer, and Form::load creates controls in this order, so a
    // container must be constructed before the controls inside it.
    form_.controls_.push_back(this);
}

// Converts from the form's own units: at 15 twips per unit, a left of 10 becomes 150.
Rect Control::twips_bounds() const {
    const double scale = form_.twips_per_unit();
    return {bounds_.left * scale, bounds_.top * scale, bounds_.width * scale,
            bounds_.height * scale};
}

// Divides the widest text by the designed width, not the current one, so an earlier stretch does
// not feed into the result. A text needing 1500 in a width of 1200 gives 1.25; one needing 900
// gives 1.
double Control::text_stretch() const {
    using platform::ControlKind;
    // A width of zero or less must leave here, before the division below.
    if (desc_.kind == ControlKind::picture || desc_.bounds.width <= 0) {
        return 1;
    }
    double needed = 0;
    const auto measure = [&](const std::string& text) {
        if (!text.empty()) {
            needed = std::max(needed, form_.platform().text_width(desc_.kind, text));
        }
    };
    if (desc_.kind == ControlKind::list_box) {
        std::for_each(lines_to_show_.begin(), lines_to_show_.end(), measure);
    } else {
        measure(desc_.caption);
        measure(widest_caption_);
    }
    return std::max(1.0, needed / desc_.bounds.width);
}

// Each load starts again from the design: a caption, value or list line set while the form was
// unloaded is dropped here. The bounds are not reset, as Form::load has just laid them out.
void Control::create() {
    caption_ = desc_.caption;
    value_ = 0;
    lines_.clear();
    platform::ControlDesc desc = desc_;
    // Reads the id the container got from its own create().
    desc.parent = container_ != nullptr ? container_->id_ : ControlId::none;
    desc.bounds = twips_bounds();
    desc.caption = caption_;
    desc.takes_focus = takes_focus_;
    desc.covered = covered_;
    id_ = form_.platform().create_control(form_.window_, desc);
    form_.runtime_.register_control(id_, this);
}

// Destroys nothing native; Form::unload does that through the window. With the id cleared, later
// setters change only the stored values.
void Control::forget() {
    form_.runtime_.unregister_control(id_);
    id_ = ControlId::none;
}

void Control::set_top(double top) {
    if (bounds_.top == top) {
        return;
    }
    bounds_.top = top;
    if (id_ != ControlId::none) {
        form_.platform().set_control_bounds(id_, twips_bounds());
        // Needs the new top already stored, since moving one control can cover or reveal others.
        form_.update_cover(true);
        if (container_ == nullptr) {
            form_.place();  // the window holds it
        }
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
        // Must come before the move below, which empties the line.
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
    form_.runtime_.register_timer(id_, this);
    // Unlike a control's value, the sleeping flag outlasts an unload, so it is passed on to each
    // new native timer.
    if (asleep_) {
        form_.platform().set_timer_asleep(id_, true);
    }
}

void Timer::forget() {
    // Needs the id, so it runs before the id is cleared.
    form_.runtime_.unregister_timer(id_);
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

}  // namespace tarnlow
