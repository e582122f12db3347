// Top-level windows of the Qt platform: twips to pixels, outer bounds, the close box and the
// user's minimize and restore.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"

class QEventLoop;
class QScreen;

namespace tarnlow::qt {

// Twips per pixel of a screen; one twip is 1/1440 inch.
struct Units {
    double twips_per_pixel_x = 15;
    double twips_per_pixel_y = 15;

    // From the screen's logical dots per inch (15 twips a pixel at 96 dpi).
    static Units of_screen(const QScreen* screen);

    int x_pixels(double twips) const;
    int y_pixels(double twips) const;
    double x_twips(double pixels) const { return pixels * twips_per_pixel_x; }
    double y_twips(double pixels) const { return pixels * twips_per_pixel_y; }
    QRect pixels(const platform::Rect& twips) const;
};

// The widget of one top-level window. It reports what the user does to the window itself and
// leaves every decision to the logic: the close box only asks, the window stays.
class WindowWidget final : public QWidget {
  public:
    explicit WindowWidget(Qt::WindowFlags flags);

    std::function<void()> on_close_box;
    std::function<void(bool minimized)> on_user_state;
    // The window manager's frame around the window may have become known or changed.
    std::function<void()> on_frame_maybe_changed;
    // The window became the active one.
    std::function<void()> on_activated;
    // The user pressed a function key (F1 ... F12) in the window.
    std::function<void(int number)> on_function_key;

    // Whether the user can minimize it (its minimize box); only then are states reported.
    bool can_minimize = true;
    // Set while the program itself changes the state, so that change is not reported.
    bool programmatic_state = false;
    // The state last reported to the program or set by it.
    bool reported_minimized = false;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool watching_window_ = false;
};

// One window: its widget, its outer bounds in twips, its controls' focus order and the state
// of a modal wait for it.
class Window {
  public:
    Window(const platform::WindowDesc& desc, const Units& units, QMargins assumed_frame);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowWidget& widget() { return *widget_; }
    const platform::WindowDesc& desc() const { return desc_; }

    // Outer bounds (frame included): the client area is what is left inside the window
    // manager's frame, once the frame is known; until then an assumed frame stands in. A window
    // that would not fit whole on its monitor is moved until it does.
    void set_bounds(const platform::Rect& outer);
    void reapply_bounds() { apply_bounds(); }
    // The frame, as the program counts it (see apply_bounds).
    QMargins counted_frame() const;
    // Takes the frame the window manager drew, once the window is shown: true if it is other
    // than the one the window was placed for, which then places it again.
    bool refit_to_frame();
    QMargins frame() const { return frame_; }

    void set_state(platform::WindowState state);
    // The user minimized or restored the window: it is shown again in that state, as the
    // program holds it now (a window minimized into the tray comes back minimized when the
    // tray goes away).
    void note_user_state(platform::WindowState state) { state_ = state; }
    // Shows the window in the state the program last set or the user last chose.
    void show();

    // Qt's tab chain follows the tab indexes.
    void add_tab_stop(QWidget* control, int tab_index);

    // The modal wait running for this window, if any; destroying the window ends it.
    QEventLoop* modal_loop = nullptr;

    // Something of the window changed since it was last painted.
    bool dirty = false;
    // Shown by the logic, to appear when the event loop next runs (dialogs; see
    // QtPlatform::set_window_visible).
    bool show_pending = false;
    // The icon to give the widget when it is next shown: its pictures are read then, not
    // before the window first appears.
    std::optional<platform::IconId> icon_to_give;

    // Deletes the widget at once rather than when the event loop next runs.
    void delete_widget_now();

  private:
    void apply_bounds();

    platform::WindowDesc desc_;
    Units units_;
    QPointer<WindowWidget> widget_;
    platform::Rect outer_;
    QMargins frame_;                        // in Qt's pixels
    std::optional<QMargins> native_frame_;  // in the screen's, where the window manager says
    bool frame_known_ = false;
    platform::WindowState state_ = platform::WindowState::normal;
    std::vector<std::pair<int, QPointer<QWidget>>> tab_stops_;
};

// The window flags for a window as the logic describes it.
Qt::WindowFlags window_flags(const platform::WindowDesc& desc);

// The frame the X11 window manager says it drew around the window, in the screen's pixels.
std::optional<QMargins> native_frame_extents(QWidget& widget);

// Takes back an "initially iconic" hint Qt left on the window's X11 window, if any.
void clear_iconic_hint(QWidget& widget);

}  // namespace tarnlow::qt
