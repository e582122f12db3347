// A Qt platform with a sink that records what reaches the logic, on Qt's offscreen platform.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "platform/qt/qt_platform.h"

namespace tarnlow::qt::testing {

struct RecordingSink final : platform::EventSink {
    std::vector<platform::Event> events;
    std::function<void(const platform::Event&)> also;
    // The frame's arrival once a window is shown (frame_changed) is counted apart, so tests of
    // what the user does see only that.
    std::vector<platform::WindowId> frames_changed;

    void on_event(const platform::Event& event) override {
        if (event.kind == platform::Event::Kind::frame_changed) {
            frames_changed.push_back(event.window);
            return;
        }
        events.push_back(event);
        if (also) {
            also(event);
        }
    }

    std::vector<platform::Event> of_kind(platform::Event::Kind kind) const {
        std::vector<platform::Event> found;
        for (const auto& event : events) {
            if (event.kind == kind) {
                found.push_back(event);
            }
        }
        return found;
    }
};

// Runs the event loop until `done` holds or `limit_ms` passes; returns whether it held.
inline bool run_until(const std::function<bool()>& done, int limit_ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit_ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

class PlatformTest : public ::testing::Test {
  protected:
    PlatformTest() { platform.set_event_sink(&sink); }

    static platform::WindowDesc main_window_spec() {
        platform::WindowDesc desc;
        desc.name = "Form1";
        desc.caption = "Main";
        desc.bounds = {1365, 2190, 3990, 1320};
        desc.close_box = true;
        desc.minimize_box = true;
        desc.in_taskbar = true;
        return desc;
    }

    // The Setup dialog's window: a dialog kept off the taskbar.
    static platform::WindowDesc setup_spec() {
        platform::WindowDesc desc;
        desc.name = "Form2";
        desc.caption = "Setup";
        desc.bounds = {1890, 5160, 3825, 1065};
        return desc;
    }

    static platform::ControlDesc control(const char* name, platform::ControlKind kind,
                                         platform::Rect bounds,
                                         platform::ControlId parent = platform::ControlId::none,
                                         const char* caption = "", int tab_index = -1) {
        platform::ControlDesc desc;
        desc.name = name;
        desc.kind = kind;
        desc.parent = parent;
        desc.bounds = bounds;
        desc.caption = caption;
        desc.tab_index = tab_index;
        return desc;
    }

    RecordingSink sink;
    QtPlatform platform;
};

}  // namespace tarnlow::qt::testing
