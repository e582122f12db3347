// The controls of the Qt platform: frames, labels, push buttons, check boxes, list boxes and
// pictures as child widgets of a window or of a frame.
#pragma once

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "platform/platform.h"

namespace tarnlow::qt {

// What a control reports to the platform.
struct ControlHooks {
    std::function<void()> on_click;
};

// The font every window and control is laid out for.
QFont layout_font();

// How many pixels wide a control of `kind` must be to show `text` whole on one line.
int text_pixels(platform::ControlKind kind, const QString& text);

// A frame takes a click on its own surface; its children keep theirs. It draws itself as an
// etched outline whose top line runs through the middle of its caption, the caption inset
// from the left edge, so that the controls laid out inside it keep clear of both.
class FrameWidget final : public QGroupBox {
  public:
    FrameWidget(QWidget* parent, ControlHooks hooks);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    ControlHooks hooks_;
    bool pressed_ = false;
};

// A label, or a picture: it takes the mouse and does nothing with it, so a click on the text of
// a frame does not count as a click on the frame.
class LabelWidget final : public QLabel {
  public:
    explicit LabelWidget(QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A push button that Enter presses as well as Space, as on the other desktops.
class ButtonWidget final : public QPushButton {
  public:
    ButtonWidget(const QString& caption, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A check box holding 0 (unchecked), 1 (checked) or 2 (grey). It never turns itself over: a
// click, Space or a screen reader's Toggle is reported as a click, and the box shows what the
// program then sets.
class CheckWidget final : public QCheckBox {
  public:
    CheckWidget(QWidget* parent, ControlHooks hooks);

    void set_value(int value);
    int value() const;

  protected:
    void nextCheckState() override;

  private:
    ControlHooks hooks_;
    bool setting_ = false;
    int program_value_ = 0;
};

// Creates the widget of a control inside `parent`, at `pixels`, above its earlier siblings.
QWidget* create_control_widget(const platform::ControlDesc& desc, QWidget* parent,
                               const QRect& pixels, const QIcon& picture, ControlHooks hooks);

// Sets a control's caption; returns whether anything changed.
bool set_control_text(platform::ControlKind kind, QWidget* widget, const QString& text);
// Sets a check box's value; returns whether anything changed.
bool set_check_widget_value(QWidget* widget, int value);
void append_list_widget_line(QWidget* widget, const QString& line);

// Whether the user can move the focus to a control; one that stops taking it while holding it
// hands it to its window.
void set_widget_takes_focus(QWidget* widget, bool takes_focus);
// Whether the user can see none of a control. A covered one is hidden from the screen and so
// from screen readers; what covers it is opaque, so nothing on the screen changes.
void set_widget_covered(QWidget* widget, bool covered);

}  // namespace tarnlow::qt
