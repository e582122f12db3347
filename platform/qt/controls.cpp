#include "platform/qt/controls.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

namespace tarnlow::qt {

namespace {

bool is_left(const QMouseEvent* event) {
    return event->button() == Qt::LeftButton;
}

}  // namespace

FrameWidget::FrameWidget(QWidget* parent, ControlHooks hooks)
    : QGroupBox(parent), hooks_(std::move(hooks)) {
    setFocusPolicy(Qt::NoFocus);
    // Opaque: a frame covers what lies under it (the collapsed button panel, hidden buttons).
    setAutoFillBackground(true);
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

CheckWidget::CheckWidget(QWidget* parent, ControlHooks hooks)
    : QCheckBox(parent), hooks_(std::move(hooks)) {
    // Reported once the new state is in place, whatever changed it but the program's own
    // set_value: a click, Space, and a screen reader's Toggle action, which Qt carries out by
    // QAbstractButton::toggle() and so never as a click.
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (!setting_ && hooks_.on_check) {
            hooks_.on_check(value());
        }
    });
}

void CheckWidget::set_value(int value) {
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
    // The user never reaches grey: a grey box becomes checked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

QWidget* create_control_widget(const platform::ControlSpec& desc, QWidget* parent,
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
            label->setWordWrap(true);
            label->setAlignment((desc.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
            widget = label;
            break;
        }
        case platform::ControlKind::button: {
            auto* button = new QPushButton(caption, parent);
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
    widget->show();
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

}  // namespace tarnlow::qt
