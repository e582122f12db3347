// The Qt event loop: the top-level run, the yield, the modal waits and the program's end.
#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/qt/qt_platform.h"

namespace tarnlow::qt {

using platform::Event;
using platform::WindowId;

QWidget* QtPlatform::modal_owner() const {
    for (auto it = modal_stack_.rbegin(); it != modal_stack_.rend(); ++it) {
        Window* window = find_window(*it);
        if (window != nullptr && window->widget().isVisible()) {
            return &window->widget();
        }
    }
    // The main window, even hidden in the tray: a dialog opened from the tray menu belongs to
    // it all the same, and so gets no taskbar button of its own.
    for (const auto& [id, window] : windows_) {
        if (window->desc().in_taskbar) {
            return &window->widget();
        }
    }
    return nullptr;
}

void QtPlatform::run_modal(WindowId id) {
    Window* window = find_window(id);
    if (window == nullptr) {
        return;
    }
    WindowWidget& widget = window->widget();
    // Modal to the window it belongs to, which also keeps it off the taskbar and above that
    // window. Not application-modal: that would block the XEmbed tray icon as well, and the
    // shell's callbacks go on during a modal wait.
    // Quirk: a transient parent set on the window handle alone does not hold: Qt's xcb
    // platform puts its own hidden leader window in WM_TRANSIENT_FOR when the widget is shown,
    // and the owner is then neither blocked nor below the dialog. A dialog widget whose parent
    // is the owner is transient for it and blocks it.
    QWidget* owner = modal_owner();
    if (owner == &widget) {
        owner = nullptr;
    }
    window->show_pending = false;
    if (widget.windowModality() != Qt::WindowModal ||
        (owner != nullptr && widget.parentWidget() != owner)) {
        // A window already shown is shown again, as a modal one.
        widget.hide();
        if (owner != nullptr && widget.parentWidget() != owner) {
            widget.setParent(owner, widget.windowFlags());
            window->reapply_bounds();  // setParent forgets the widget's place
        }
        widget.setWindowModality(Qt::WindowModal);
    }
    modal_stack_.push_back(id);
    QEventLoop loop;
    window->modal_loop = &loop;
    show_window(*window);
    loop.exec(QEventLoop::DialogExec);
    if (Window* still = find_window(id)) {
        still->modal_loop = nullptr;
    }
}

int QtPlatform::run() {
    return QApplication::exec();
}

namespace {

// The watch GLib's poll function reaches (it is given no data of its own); set only while one
// lives.
PollWatch* active_watch = nullptr;

}  // namespace

int poll_and_note(_GPollFD* fds, unsigned count, int timeout) {
    PollWatch* const watch = active_watch;
    const int ready = watch->previous_(fds, count, timeout);
    watch->timeout_alone_ = ready == 0 && timeout != 0;
    watch->poll_thread_ = pthread_self();
    return ready;
}

PollWatch::PollWatch() {
    // Qt's loop on this thread runs on GLib's default context unless Qt was told to use its
    // own dispatcher (QT_NO_GLIB); then nothing is installed and every yield runs a pass.
    const QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr || !dispatcher->inherits("QEventDispatcherGlib") ||
        active_watch != nullptr) {
        return;
    }
    context_ = g_main_context_default();
    previous_ = g_main_context_get_poll_func(context_);
    active_watch = this;
    g_main_context_set_poll_func(context_, &poll_and_note);
}

PollWatch::~PollWatch() {
    if (active_watch == this) {
        g_main_context_set_poll_func(context_, previous_);
        active_watch = nullptr;
    }
}

bool PollWatch::take_woken_by_timeout_alone() {
    // Every pass of the context polls, so on the thread that polled (the caller runs inside
    // that pass) the note is the current pass's; another thread's yield runs a pass of its
    // own. Taken once: should another poll function replace this one, the note goes stale no
    // further than the next yield, which then runs a pass.
    const bool alone = std::exchange(timeout_alone_, false);
    return alone && pthread_equal(poll_thread_, pthread_self()) != 0;
}

void QtPlatform::yield() {
    // A pass of Qt's loop polls its descriptors even when nothing waits, and looks at every
    // source; on a sampling tick nothing waits, nearly always. The tick's handler runs inside
    // a pass whose poll has just ended. When that poll waited and ended at its timeout with
    // nothing ready, no display event was waiting (Qt's reader thread wakes the loop for
    // those, and a queue it left unread makes the poll not wait), nor any other thread's
    // wake-up: what can be pending then is only what was posted to this thread since (queued
    // calls, D-Bus messages from Qt's D-Bus thread, repaint requests), and those are sent
    // here, in order, without a poll. Otherwise a pass runs everything pending, in order. What
    // arrives from now on is read by the loop's next pass, a moment later, as if it had come
    // after the yield.
    if (poll_watch_.take_woken_by_timeout_alone()) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::end_program(int exit_code) {
    for (auto& [id, window] : windows_) {
        window->widget().hide();
    }
    tray_.remove_all();
    std::fflush(nullptr);
    // No destructor or handler of the program runs after this point; the X server and the
    // session bus drop the program's windows and tray item as its connections close.
    std::_Exit(exit_code);
}

void QtPlatform::end_with_failure(std::string_view text) {
    // No event reaches the program any more, not even the timers' while the box is up.
    stop_events();
    for (auto& [id, window] : windows_) {
        window->widget().hide();
    }
    tray_.remove_all();
    std::fprintf(stderr, "tarnlow: %.*s\n", static_cast<int>(text.size()), text.data());
    QMessageBox::critical(nullptr, QStringLiteral("Tarnlow"), to_qstring(text));
    std::fflush(nullptr);
    std::_Exit(1);
}

void QtPlatform::process_ending() {
    deliver(Event::process_ending());
}

void QtPlatform::end_session() {
    deliver(Event::end_session());
}

}  // namespace tarnlow::qt
