#include "platform/qt/controls.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <utility>

namespace tarnlow::qt {

using platform::ControlId;
using platform::Event;
using platform::WindowId;

namespace {

bool is_left(const QMouseEvent* event) {
    return event->button() == Qt::LeftButton;
}

// A frame's caption: inset from the frame's left edge, with a gap in the outline either side.
constexpr int caption_inset = 8;
constexpr int caption_gap = 2;
// Room a button's text keeps from its edges.
constexpr int button_padding = 4;
// Rounding room: at a scale factor Qt draws the text with hinting of its own, a pixel or so
// wider than measured here.
constexpr int text_slack = 4;

}  // namespace

// The program's windows are laid out, to the twip, for the original system's 8-point dialog
// font, whose widths are Arial's. Asking for Arial gets a metric-compatible face where the
// desktop has one (fontconfig maps it to Liberation Sans or Arimo), the desktop's sans serif
// otherwise; the form runtime widens the layout where a text would still not fit, as
// text_pixels measures it.
QFont layout_font() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    return font;
}

int text_pixels(platform::ControlKind kind, const QString& text) {
    const QFontMetricsF metrics(layout_font());
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + text_slack;
    const QStyle* style = QApplication::style();
    switch (kind) {
        case platform::ControlKind::check_box:
            return width + style->pixelMetric(QStyle::PM_IndicatorWidth) +
                   style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        case platform::ControlKind::frame:
            return width + 2 * (caption_inset + caption_gap);
        case platform::ControlKind::button:
            return width + 2 * (button_padding + style->pixelMetric(QStyle::PM_DefaultFrameWidth));
        case platform::ControlKind::list_box:
            // A row's text inside the list's frame, the row's margins (the style's focus-frame
            // margin and a pixel, each side) and the vertical scroll bar a long list shows.
            return width + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                   2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) +
                   style->pixelMetric(QStyle::PM_ScrollBarExtent);
        default:
            return width;
    }
}

FrameWidget::FrameWidget(QWidget* parent, ControlHooks hooks)
    : QGroupBox(parent), hooks_(std::move(hooks)) {
    setFocusPolicy(Qt::NoFocus);
    // Opaque: a frame covers what lies under it (the collapsed button panel, hidden buttons).
    setAutoFillBackground(true);
}

void FrameWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString caption = title();
    const QFontMetrics metrics(font());
    const int top = caption.isEmpty() ? 0 : metrics.height() / 2;
    // Etched: a shadow line with a light line one pixel below and right of it.
    const QRect outline(0, top, width() - 2, height() - top - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(outline.translated(1, 1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(outline);
    if (!caption.isEmpty()) {
        const int text_width = metrics.horizontalAdvance(caption);
        const QRect gap(caption_inset - caption_gap, 0, text_width + 2 * caption_gap,
                        metrics.height());
        painter.fillRect(gap, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(gap, Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
}

void FrameWidget::mousePressEvent(QMouseEvent* event) {
    if (is_left(event)) {
        pressed_ = true;
    }
    event->accept();
}

void FrameWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and a release of the left button both on the frame's own surface.
    const bool click = pressed_ && is_left(event) && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && hooks_.on_click) {
        hooks_.on_click();
    }
}

void FrameWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click on the same frame is a double click, not a click.
    pressed_ = false;
    event->accept();
}

void FrameWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

LabelWidget::LabelWidget(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void LabelWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

ButtonWidget::ButtonWidget(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    // Qt's buttons take only Space unless they are a dialog's default button; the program's
    // buttons are never default (a stray Enter presses nothing) but Enter on a focused button
    // presses it, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

CheckWidget::CheckWidget(QWidget* parent, ControlHooks hooks)
    : QCheckBox(parent), hooks_(std::move(hooks)) {
    connect(this, &QCheckBox::clicked, this, [this] {
        if (hooks_.on_click) {
            hooks_.on_click();
        }
    });
    // Qt carries out a screen reader's Toggle by QAbstractButton::toggle(), which changes the
    // state directly and emits no click: the program's value is put back and a click reported.
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (setting_) {
            return;
        }
        set_value(program_value_);
        if (hooks_.on_click) {
            hooks_.on_click();
        }
    });
}

void CheckWidget::set_value(int value) {
    program_value_ = value;
    setting_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{setting_};
    switch (value) {
        case 1:
            setCheckState(Qt::Checked);
            break;
        case 2:
            setTristate(true);
            setCheckState(Qt::PartiallyChecked);
            break;
        default:
            setCheckState(Qt::Unchecked);
            break;
    }
}

int CheckWidget::value() const {
    switch (checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void CheckWidget::nextCheckState() {
    // The program decides what a clicked box holds (it answers the click with set_value).
}

QWidget* create_control_widget(const platform::ControlDesc& desc, QWidget* parent,
                               const QRect& pixels, const QIcon& picture, ControlHooks hooks) {
    const QString caption = QString::fromStdString(desc.caption);
    QWidget* widget = nullptr;
    switch (desc.kind) {
        case platform::ControlKind::frame: {
            auto* frame = new FrameWidget(parent, std::move(hooks));
            frame->setTitle(caption);
            widget = frame;
            break;
        }
        case platform::ControlKind::label: {
            auto* label = new LabelWidget(parent);
            label->setText(caption);
            label->setTextFormat(Qt::PlainText);
            // One line, never wrapped: the window is laid out wide enough for its widest text.
            label->setWordWrap(false);
            label->setAlignment((desc.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
            widget = label;
            break;
        }
        case platform::ControlKind::button: {
            auto* button = new ButtonWidget(caption, parent);
            // No default button: Enter does nothing unless a button is pressed on purpose.
            button->setAutoDefault(false);
            button->setDefault(false);
            QObject::connect(button, &QPushButton::clicked, button, [hooks = std::move(hooks)] {
                if (hooks.on_click) {
                    hooks.on_click();
                }
            });
            widget = button;
            break;
        }
        case platform::ControlKind::check_box: {
            auto* check = new CheckWidget(parent, std::move(hooks));
            check->setText(caption);
            widget = check;
            break;
        }
        case platform::ControlKind::list_box: {
            auto* list = new QListWidget(parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            widget = list;
            break;
        }
        case platform::ControlKind::picture: {
            auto* image = new LabelWidget(parent);
            image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            image->setPixmap(picture.pixmap(pixels.size()));
            widget = image;
            break;
        }
    }
    widget->setObjectName(QString::fromStdString(desc.name));
    // Screen readers say the caption, or the name the program gives where the caption is no
    // word; never the internal control name.
    if (!desc.spoken_name.empty()) {
        widget->setAccessibleName(QString::fromStdString(desc.spoken_name));
    }
    widget->setGeometry(pixels);
    // A new child is created above its siblings; raise() keeps that true for widgets Qt might
    // restack, such as one that was hidden and shown.
    widget->raise();
    widget->setVisible(!desc.covered);
    return widget;
}

bool set_control_text(platform::ControlKind kind, QWidget* widget, const QString& text) {
    switch (kind) {
        case platform::ControlKind::frame: {
            auto* frame = static_cast<QGroupBox*>(widget);
            if (frame->title() == text) {
                return false;
            }
            frame->setTitle(text);
            return true;
        }
        case platform::ControlKind::label: {
            auto* label = static_cast<QLabel*>(widget);
            if (label->text() == text) {
                return false;
            }
            label->setText(text);
            return true;
        }
        case platform::ControlKind::button:
        case platform::ControlKind::check_box: {
            auto* button = static_cast<QAbstractButton*>(widget);
            if (button->text() == text) {
                return false;
            }
            button->setText(text);
            return true;
        }
        case platform::ControlKind::list_box:
        case platform::ControlKind::picture:
            return false;
    }
    return false;
}

bool set_check_widget_value(QWidget* widget, int value) {
    auto* check = static_cast<CheckWidget*>(widget);
    const int before = check->value();
    check->set_value(value);
    return check->value() != before;
}

void append_list_widget_line(QWidget* widget, const QString& line) {
    static_cast<QListWidget*>(widget)->addItem(line);
}

void set_widget_takes_focus(QWidget* widget, bool takes_focus) {
    widget->setFocusPolicy(takes_focus ? Qt::StrongFocus : Qt::NoFocus);
    if (!takes_focus && widget->hasFocus()) {
        widget->window()->setFocus(Qt::OtherFocusReason);
    }
}

void set_widget_covered(QWidget* widget, bool covered) {
    // Qt hands the focus of a widget it hides to the next control in the tab chain, which would
    // put a focus mark on a control the user never chose; it goes to the window instead.
    if (covered) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && (focus == widget || widget->isAncestorOf(focus))) {
            widget->window()->setFocus(Qt::OtherFocusReason);
        }
    }
    widget->setVisible(!covered);
}

ControlId QtPlatform::create_control(WindowId window_id, const platform::ControlDesc& desc) {
    Window* window = find_window(window_id);
    if (window == nullptr) {
        return ControlId::none;
    }
    QWidget* parent = &window->widget();
    if (desc.parent != ControlId::none) {
        Control* frame = find_control(desc.parent);
        if (frame != nullptr && frame->window == window_id) {
            parent = frame->widget;
        }
    }
    const auto id = static_cast<ControlId>(next_control_++);
    ControlHooks hooks;
    hooks.on_click = [this, window_id, id] { deliver(Event::click(window_id, id)); };
    // Only a picture reads its pictures (the main window has none).
    const QIcon no_picture;
    const QIcon& picture =
        desc.kind == platform::ControlKind::picture ? icon(desc.picture) : no_picture;
    QWidget* widget =
        create_control_widget(desc, parent, units_.pixels(desc.bounds), picture, std::move(hooks));
    // Which controls take the focus is the logic's to say; the tab chain follows the tab
    // indexes.
    set_widget_takes_focus(widget, desc.takes_focus);
    if (desc.tab_index >= 0) {
        window->add_tab_stop(widget, desc.tab_index);
    }
    mark_dirty(controls_.emplace(id, Control{window_id, desc.kind, widget}).first->second);
    control_of_widget_[widget] = id;
    widget->installEventFilter(&paint_tracker_);
    return id;
}

void QtPlatform::set_control_caption(ControlId id, std::string_view caption) {
    Control* control = find_control(id);
    if (control != nullptr &&
        set_control_text(control->kind, control->widget, to_qstring(caption))) {
        mark_dirty(*control);
    }
}

void QtPlatform::set_control_bounds(ControlId id, const platform::Rect& bounds) {
    Control* control = find_control(id);
    if (control == nullptr) {
        return;
    }
    const QRect pixels = units_.pixels(bounds);
    if (control->widget->geometry() != pixels) {
        control->widget->setGeometry(pixels);
        mark_dirty(*control);
    }
}

void QtPlatform::set_check_value(ControlId id, int value) {
    Control* control = find_control(id);
    if (control != nullptr && control->kind == platform::ControlKind::check_box &&
        set_check_widget_value(control->widget, value)) {
        mark_dirty(*control);
    }
}

void QtPlatform::append_list_line(ControlId id, std::string_view line) {
    Control* control = find_control(id);
    if (control != nullptr && control->kind == platform::ControlKind::list_box) {
        append_list_widget_line(control->widget, to_qstring(line));
        mark_dirty(*control);
    }
}

void QtPlatform::set_control_takes_focus(ControlId id, bool takes_focus) {
    if (Control* control = find_control(id)) {
        set_widget_takes_focus(control->widget, takes_focus);
    }
}

void QtPlatform::set_control_covered(ControlId id, bool covered) {
    if (Control* control = find_control(id)) {
        set_widget_covered(control->widget, covered);
    }
}

double QtPlatform::text_width(platform::ControlKind kind, std::string_view text) {
    return units_.x_twips(text_pixels(kind, to_qstring(text)));
}

}  // namespace tarnlow::qt
