// The Qt event loop: the top-level run, the yield, the modal waits and the program's end.
#include <glib.h>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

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
            window->fit_to_controls();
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

void QtPlatform::yield() {
    // A pass of Qt's loop always polls its descriptors, even when nothing waits; on a sampling
    // tick nothing does, nearly always. Qt's loop runs here on GLib's default context, and
    // while one of its passes dispatches (the tick's handler runs inside one) this thread owns
    // that context. GLib's prepare step then asks every source, without a system call, whether
    // it has something ready: Qt's posted events (D-Bus messages arrive as those, from Qt's
    // D-Bus thread), the events Qt's reader thread has taken from the display connection, Qt's
    // timers that are due, and whatever this pass's poll found ready and has not run yet (a
    // signal's pipe). Only then does a pass run, and it runs them in order. What arrives on a
    // descriptor after this pass's poll is read by the next pass, a moment later, as if it had
    // come after the yield. Anywhere else (a test's own code, another event dispatcher) the
    // pass runs as before.
    GMainContext* const context = g_main_context_default();
    if (g_main_context_is_owner(context) != 0 && g_main_context_prepare(context, nullptr) == 0) {
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::end_program() {
    for (auto& [id, window] : windows_) {
        window->widget().hide();
    }
    tray_.remove_all();
    std::fflush(nullptr);
    // No destructor or handler of the program runs after this point; the X server and the
    // session bus drop the program's windows and tray item as its connections close.
    std::_Exit(0);
}

void QtPlatform::end_with_failure(std::string_view text) {
    // No event reaches the program any more, not even the timers' while the box is up.
    ending_ = true;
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
