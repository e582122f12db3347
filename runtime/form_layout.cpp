// Where a form's window and controls lie and which of them take the keyboard focus: the
// window widened for its texts and grown to hold its controls, and the focus rule.
#include <algorithm>
#include <span>
#include <vector>

#include "runtime/form.h"

namespace tarnlow {

using platform::ControlId;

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

double Form::stretch_for_text() const {
    // Every text is shown whole on one line in the platform's own font: where one would not
    // fit, the whole window is laid out that much wider, once. Controls covered by a frame of
    // their own level are hidden by design and do not count; those inside a covered frame
    // show when it moves out, and do.
    double stretch = 1;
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
            stretch = std::max(stretch, control->text_stretch());
        }
    }
    return stretch;
}

void Form::lay_out_across() {
    // The program moves controls up and down, never sideways: across, each stays where its
    // design puts it.
    const double scale = twips_per_unit();
    for (Control* control : controls_) {
        const platform::Rect& d = control->desc_.bounds;
        control->bounds_.left = d.left * stretch_ / scale;
        control->bounds_.width = d.width * stretch_ / scale;
    }
}

void Form::finish_layout() {
    if (laid_out_for_text_) {
        return;
    }
    laid_out_for_text_ = true;
    // Before the window's first paint: the platform paints when its event loop next runs.
    const double stretch = stretch_for_text();
    if (stretch == stretch_) {
        return;
    }
    stretch_ = stretch;
    bounds_.width = desc().bounds.width * stretch_;
    lay_out_across();
    for (const Control* control : controls_) {
        platform().set_control_bounds(control->id_, control->twips_bounds());
    }
    update_cover(true);
    place();
}

platform::Rect Form::placement() const {
    // The program's sizes are outer sizes, designed for a caption and borders thinner than
    // most systems draw, so a client area cut from them can be too small for the controls
    // laid out in it. The window is as designed unless then the client area would not hold
    // the controls of the client area (their largest right and bottom edges, hidden and
    // covered ones included; a frame holds what lies in it): then it is just that much wider
    // or taller, keeping its left and top. It is never smaller than designed.
    double right = 0;
    double bottom = 0;
    for (const Control* control : controls_) {
        if (control->container_ == nullptr) {
            const platform::Rect b = control->twips_bounds();
            right = std::max(right, b.left + b.width);
            bottom = std::max(bottom, b.top + b.height);
        }
    }
    const platform::FrameInsets frame = platform().window_frame(window_);
    const platform::ScreenMetrics screen = platform().screen();
    return {bounds_.left + screen.left_twips, bounds_.top + screen.top_twips,
            std::max(bounds_.width, right + frame.left + frame.right),
            std::max(bounds_.height, bottom + frame.top + frame.bottom)};
}

void Form::place() {
    if (!loaded()) {
        return;
    }
    const platform::Rect now = placement();
    if (now.left != placed_.left || now.top != placed_.top || now.width != placed_.width ||
        now.height != placed_.height) {
        placed_ = now;
        platform().set_window_bounds(window_, placed_);
    }
}

}  // namespace tarnlow
