// The form runtime: window objects that own their controls, public values and handlers, and
// keep what they show so that nothing unchanged is sent down to the platform again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tarnlow {

class Form;
class FormRuntime;

// A control as the program sees it: its design, what it shows now, and its native id
// while the form is loaded. Positions and sizes are in the form's own units.
class Control {
  public:
    Control(Form& form, std::string name, platform::ControlKind kind, Control* container,
            platform::Rect bounds_twips, std::string caption, int tab_index = -1);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return desc_.name; }
    platform::ControlKind kind() const { return desc_.kind; }
    Control* container() const { return container_; }
    platform::ControlId id() const { return id_; }
    int tab_index() const { return desc_.tab_index; }

    double Left() const { return bounds_.left; }
    double Top() const { return bounds_.top; }
    double Width() const { return bounds_.width; }
    double Height() const { return bounds_.height; }
    void set_top(double top);

    const std::string& caption() const { return caption_; }
    void set_caption(std::string_view caption);

    // Check boxes: 0 unchecked, 1 checked, 2 grey.
    int value() const { return value_; }
    void set_value(int value);
    // The one rule of a check box the user clicks: an unchecked box becomes checked, a checked
    // or grey one unchecked. Every platform leaves its boxes to this.
    void turn_over() { set_value(value_ == 0 ? 1 : 0); }

    // List boxes.
    const std::vector<std::string>& lines() const { return lines_; }
    void add_item(std::string line);

    // Labels: centre the text. Pictures: what they show.
    void set_centred(bool centred) { desc_.centred = centred; }
    // Labels: the widest text the program will ever show in it; the window is laid out wide
    // enough for it (see widens_when_shown for when).
    void set_widest_caption(std::string text) { widest_caption_ = std::move(text); }
    // List boxes: the lines the program will show in it; the window is laid out wide enough
    // for the widest of them.
    void set_lines_to_show(std::vector<std::string> lines) { lines_to_show_ = std::move(lines); }
    // Whether the user can move the keyboard focus to it now: a tab stop some part of which
    // the user can see (not covered by a frame lying above it, not outside its frame).
    bool takes_focus() const { return takes_focus_; }
    // Whether the user can see none of it: wholly under frames lying above it, or outside its
    // frame. Labels and frames are covered or not as much as tab stops are.
    bool covered() const { return covered_; }
    void set_picture(platform::IconId picture) { desc_.picture = picture; }
    // What a screen reader says for it where the caption is no word.
    void set_spoken_name(std::string name) { desc_.spoken_name = std::move(name); }

    // Repaints the control now.
    void refresh();

  private:
    friend class Form;
    void create();
    void forget();
    platform::Rect twips_bounds() const;
    // How much wider than designed the control must be to show its text whole: 1 or more.
    double text_stretch() const;

    Form& form_;
    Control* container_;
    // As designed: bounds in twips, the caption it starts with. Its parent and focus are
    // filled in when it is created.
    platform::ControlDesc desc_;
    std::string widest_caption_;
    std::vector<std::string> lines_to_show_;
    bool takes_focus_ = false;
    bool covered_ = false;

    platform::ControlId id_ = platform::ControlId::none;
    platform::Rect bounds_;
    std::string caption_;
    int value_ = 0;
    std::vector<std::string> lines_;
};

// A timer of a form: it runs from the form's load to its unload.
class Timer {
  public:
    Timer(Form& form, std::string name, int interval_ms);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& name() const { return name_; }
    platform::TimerId id() const { return id_; }
    // A sleeping timer delivers no ticks; woken, it ticks on its own grid again.
    void set_asleep(bool asleep);
    bool asleep() const { return asleep_; }

  private:
    friend class Form;
    friend class FormRuntime;
    void create();
    void forget();

    Form& form_;
    std::string name_;
    int interval_ms_;
    platform::TimerId id_ = platform::TimerId::none;
    bool asleep_ = false;
};

class Form {
  public:
    Form(FormRuntime& runtime, std::string name);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    const std::string& name() const { return name_; }
    bool loaded() const { return window_ != platform::WindowId::none; }
    platform::WindowId window() const { return window_; }

    // Creates the window, its controls and timers, and runs the load handler. A form that is
    // already loaded is left as it is.
    void load();
    // Runs the unload handler, then destroys the window.
    void unload();
    // Loads if needed and makes the window visible; its first display runs the resize handler.
    void show();
    // The same, modally: returns once the form has been unloaded.
    void show_modal();

    const std::string& caption() const { return caption_; }
    void set_caption(std::string_view caption);

    // Outer place and size of the window, in twips. A change of size runs the resize handler.
    double Left() const { return bounds_.left; }
    double Top() const { return bounds_.top; }
    double Width() const { return bounds_.width; }
    double Height() const { return bounds_.height; }
    void move(double left, double top);
    void set_height(double height);

    platform::WindowState window_state() const { return state_; }
    // Applies the state at once and runs the resize handler.
    void set_window_state(platform::WindowState state);

    bool visible() const { return visible_; }
    void set_visible(bool visible);

    platform::IconId icon() const { return icon_; }
    void set_icon(platform::IconId icon);

    // Repaints the window now.
    void refresh();

    std::uint32_t native_handle();

    const std::vector<Control*>& controls() const { return controls_; }
    Control* find_control(std::string_view name) const;

    // Events from the platform, routed by the runtime.
    // A click on a check box has already turned the box over when this runs.
    virtual void on_click(Control& control);
    virtual void on_close_box();
    virtual void on_user_state(platform::WindowState state);
    virtual void on_shell_callback(platform::MouseCode code);
    virtual void on_timer(Timer& timer);
    virtual void on_function_key(int number);

  protected:
    // The window as designed: caption, place, border, boxes and icon.
    virtual platform::WindowDesc desc() const = 0;
    // Twips per unit of the form's controls: 1 for twips; the main window measures in pixels.
    virtual double twips_per_unit() const { return 1; }
    // Whether the window is widened for its texts when it is first shown (or its state first
    // changes) rather than before it is created: measuring loads the desktop's font, which the
    // window's appearance then need not wait for. Only for a form whose load handler does not
    // depend on its width.
    virtual bool widens_when_shown() const { return false; }
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    virtual void Form_Resize() {}

    platform::Platform& platform() const;

  private:
    friend class Control;
    friend class Timer;
    friend class FormRuntime;

    // Which controls the user can see, and the one rule of the keyboard focus that follows: a
    // tab stop takes it while the user can see it. Run at load and whenever a control moves;
    // tells the platform of every change.
    void update_cover(bool tell_platform);
    bool can_see(const Control& control) const;
    // How much wider than designed the window must be laid out for every text to fit: 1 or
    // more.
    double stretch_for_text() const;
    // Lays the controls out across the window `stretch_` times as wide as designed; their tops
    // and heights are left to the caller.
    void lay_out_across();
    // Widens a window laid out as designed where a text would not fit, once: when it is first
    // shown, or before its state first changes.
    void finish_layout();
    // Where the window goes, frame included, in the window system's coordinates: its bounds
    // from the primary monitor's corner, grown to hold its controls inside the frame.
    platform::Rect placement() const;
    // Sends the placement down if it changed: after a move or resize, when a control of the
    // client area moved, when the frame became known.
    void place();

    FormRuntime& runtime_;
    std::string name_;
    std::vector<Control*> controls_;  // in creation order: later ones lie above earlier ones
    std::vector<Timer*> timers_;

    platform::WindowId window_ = platform::WindowId::none;
    std::string caption_;
    platform::Rect bounds_;
    platform::Rect placed_;  // the placement last sent down
    platform::WindowState state_ = platform::WindowState::normal;
    bool visible_ = false;
    bool displayed_ = false;          // shown since its load
    bool unloading_ = false;          // its unload handler is running
    double stretch_ = 1;              // how much wider than designed the window is laid out
    bool laid_out_for_text_ = false;  // its texts measured since its load
    platform::IconId icon_ = platform::IconId::program;
};

}  // namespace tarnlow
