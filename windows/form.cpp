#include "windows/form.h"

#include <algorithm>
#include <span>
#include <utility>

#include "windows/application.h"

namespace tarnlow {

using platform::ControlId;
using platform::Rect;
using platform::WindowId;
using platform::WindowState;

// --- Control -------------------------------------------------------------------------------

Control::Control(Form& form, std::string name, platform::ControlKind kind, Control* container,
                 Rect bounds_twips, std::string caption, int tab_index)
    : form_(form), container_(container) {
    desc_.name = std::move(name);
    desc_.kind = kind;
    desc_.bounds = bounds_twips;
    desc_.caption = std::move(caption);
    desc_.tab_index = tab_index;
    form_.controls_.push_back(this);
}

Rect Control::twips_bounds() const {
    const double scale = form_.twips_per_unit();
    return {bounds_.left * scale, bounds_.top * scale, bounds_.width * scale,
            bounds_.height * scale};
}

double Control::text_stretch() const {
    using platform::ControlKind;
    if (desc_.kind == ControlKind::list_box || desc_.kind == ControlKind::picture ||
        desc_.bounds.width <= 0) {
        return 1;
    }
    double needed = 0;
    for (const std::string* text : {&desc_.caption, &widest_caption_}) {
        if (!text->empty()) {
            needed = std::max(needed, form_.platform().text_width(desc_.kind, *text));
        }
    }
    return std::max(1.0, needed / desc_.bounds.width);
}

void Control::create() {
    caption_ = desc_.caption;
    value_ = 0;
    lines_.clear();
    platform::ControlDesc desc = desc_;
    desc.parent = container_ != nullptr ? container_->id_ : ControlId::none;
    desc.bounds = twips_bounds();
    desc.caption = caption_;
    desc.takes_focus = takes_focus_;
    desc.covered = covered_;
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
        form_.update_cover(true);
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

namespace {

// A rectangle with its edges, for the coverage arithmetic of the focus rule.
struct Edges {
    double left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

Edges meet(const Edges& a, const Edges& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// The edges of `rect`, moved by (x, y).
Edges edges_of(const platform::Rect& rect, double x = 0, double y = 0) {
    return {x + rect.left, y + rect.top, x + rect.left + rect.width, y + rect.top + rect.height};
}

// Whether some of `area` lies outside every one of `covers`: the first cover cuts away what
// it overlaps, leaving at most four strips around it, and what the others leave of any strip
// is enough. (A form has a few frames. This keeps std::sort and the vectors of a grid of
// cells out of the static Windows program.)
bool shows_past(const Edges& area, std::span<const Edges> covers) {
    if (area.empty()) {
        return false;
    }
    if (covers.empty()) {
        return true;
    }
    const Edges cut = meet(area, covers.front());
    const std::span<const Edges> others = covers.subspan(1);
    if (cut.empty()) {
        return shows_past(area, others);
    }
    return shows_past({area.left, area.top, area.right, cut.top}, others) ||
           shows_past({area.left, cut.bottom, area.right, area.bottom}, others) ||
           shows_past({area.left, cut.top, cut.left, cut.bottom}, others) ||
           shows_past({cut.right, cut.top, area.right, cut.bottom}, others);
}

bool is_focus_kind(platform::ControlKind kind) {
    return kind == platform::ControlKind::button || kind == platform::ControlKind::check_box ||
           kind == platform::ControlKind::list_box;
}

}  // namespace

bool Form::can_see(const Control& control) const {
    // Walks out from the control through its frames: at each level the part still seen is
    // clipped by the frame holding it, and the frames created after it at that level (which
    // lie above it, opaque) cover what they overlap.
    const auto index_of = [this](const Control* c) {
        return std::find(controls_.begin(), controls_.end(), c) - controls_.begin();
    };
    double x = 0;
    double y = 0;
    for (const Control* c = control.container_; c != nullptr; c = c->container_) {
        x += c->bounds_.left;
        y += c->bounds_.top;
    }
    Edges area = edges_of(control.bounds_, x, y);
    std::vector<Edges> covers;
    for (const Control* level = &control; level != nullptr; level = level->container_) {
        double ox = 0;
        double oy = 0;
        for (const Control* c = level->container_; c != nullptr; c = c->container_) {
            ox += c->bounds_.left;
            oy += c->bounds_.top;
        }
        for (auto i = index_of(level) + 1; i < std::ssize(controls_); ++i) {
            const Control* above = controls_[static_cast<std::size_t>(i)];
            if (above->container_ == level->container_ &&
                above->desc_.kind == platform::ControlKind::frame) {
                covers.push_back(edges_of(above->bounds_, ox, oy));
            }
        }
        if (const Control* frame = level->container_) {
            area = meet(area, {ox, oy, ox + frame->bounds_.width, oy + frame->bounds_.height});
        }
    }
    return !area.empty() && shows_past(area, covers);
}

void Form::update_cover(bool tell_platform) {
    // The focus first, for every control: one holding it gives it back to its window before
    // it, or the frame holding it, goes out of sight.
    for (Control* control : controls_) {
        const bool takes = control->desc_.tab_index >= 0 && is_focus_kind(control->desc_.kind) &&
                           can_see(*control);
        if (takes != control->takes_focus_) {
            control->takes_focus_ = takes;
            if (tell_platform && control->id_ != ControlId::none) {
                platform().set_control_takes_focus(control->id_, takes);
            }
        }
    }
    for (Control* control : controls_) {
        const bool covered = !can_see(*control);
        if (covered != control->covered_) {
            control->covered_ = covered;
            if (tell_platform && control->id_ != ControlId::none) {
                platform().set_control_covered(control->id_, covered);
            }
        }
    }
}

void Form::lay_out_for_text(platform::WindowDesc& desc) {
    // Every text is shown whole on one line in the platform's own font: where one would not
    // fit, the whole window is laid out that much wider, once, before it is created. Controls
    // covered by a frame of their own level are hidden by design and do not count; those
    // inside a covered frame show when it moves out, and do.
    stretch_ = 1;
    for (const Control* control : controls_) {
        const bool hidden_by_design =
            std::any_of(controls_.begin(), controls_.end(), [&](const Control* above) {
                if (above == control || above->container_ != control->container_ ||
                    above->desc_.kind != platform::ControlKind::frame ||
                    std::find(controls_.begin(), controls_.end(), above) <
                        std::find(controls_.begin(), controls_.end(), control)) {
                    return false;
                }
                const Edges cover = edges_of(above->desc_.bounds);
                return !shows_past(edges_of(control->desc_.bounds), {&cover, 1});
            });
        if (!hidden_by_design) {
            stretch_ = std::max(stretch_, control->text_stretch());
        }
    }
    desc.bounds.width *= stretch_;
    const double scale = twips_per_unit();
    for (Control* control : controls_) {
        const platform::Rect& d = control->desc_.bounds;
        control->bounds_ = {d.left * stretch_ / scale, d.top / scale, d.width * stretch_ / scale,
                            d.height / scale};
    }
}

void Form::load() {
    if (loaded()) {
        return;
    }
    platform::WindowDesc laid_out = desc();
    lay_out_for_text(laid_out);
    update_cover(false);
    caption_ = laid_out.caption;
    bounds_ = laid_out.bounds;
    state_ = WindowState::normal;
    visible_ = false;
    displayed_ = false;
    icon_ = laid_out.icon;
    window_ = platform().create_window(laid_out);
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
