// What the unit tests share: a fresh working directory per test (the program reads and writes
// tarnlow.ini in the current directory, and CTest runs tests side by side), the scenario driver
// run in-process, and a recording layer over the simulated platform for what the driver cannot
// see (the shell's records, the order of calls, the states a window passes through in one
// handler).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim_platform.h"
#include "tools/tarnlow_sim/scenario_runner.h"
#include "windows/application.h"

namespace tarnlow::testing {

// Runs each test in a directory of its own, removed afterwards.
class InTempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnlow-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static void write_ini(const std::string& contents) {
        std::ofstream file("tarnlow.ini", std::ios::binary | std::ios::trunc);
        file << contents;
    }
    static std::string read_ini() {
        std::ifstream file("tarnlow.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static bool ini_exists() { return std::filesystem::exists("tarnlow.ini"); }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

struct ScenarioResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// The scenario driver on a scenario given as text, in the current directory.
inline ScenarioResult run_scenario(const std::string& scenario) {
    std::istringstream in(scenario);
    std::ostringstream out;
    std::ostringstream err;
    ScenarioResult result;
    {
        scenario::ScenarioRunner runner(in, out, err);
        result.exit_code = runner.run();
    }
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Passes every call on to a SimPlatform and keeps a record of the ones tests look at.
class RecordingPlatform final : public platform::Platform {
  public:
    explicit RecordingPlatform(sim::SimPlatform& sim) : sim_(sim) {}

    struct ShellCall {
        platform::ShellMessage message;
        platform::ShellRecord record;
    };
    std::vector<ShellCall> shell_calls;
    // "state Form1 0", "visible Form1 1", "shell 2", "caption Form1  11.7 Mb",
    // "text Label1 Minimum Size: ...", "measure Okay", ...
    std::vector<std::string> log;
    // Called just before and after the settings file is read (to make the read fail, say).
    std::function<void()> before_read_file;
    std::function<void()> after_read_file;
    // Called after each repaint, with the window's and the control's names.
    std::function<void(const std::string& window, const std::string& control)> on_repaint;
    // A frame the system draws around every window, and where the primary monitor's corner
    // lies: the simulation has neither.
    platform::FrameInsets frame;
    double screen_left = 0;
    double screen_top = 0;

    void set_event_sink(platform::EventSink* sink) override { sim_.set_event_sink(sink); }
    platform::WindowId create_window(const platform::WindowDesc& desc) override {
        log.push_back("create " + desc.name);
        return sim_.create_window(desc);
    }
    void destroy_window(platform::WindowId window) override {
        log.push_back("destroy " + name_of(window));
        sim_.destroy_window(window);
    }
    void set_window_caption(platform::WindowId window, std::string_view caption) override {
        log.push_back("caption " + name_of(window) + " " + std::string(caption));
        sim_.set_window_caption(window, caption);
    }
    void set_window_bounds(platform::WindowId window, const platform::Rect& bounds) override {
        sim_.set_window_bounds(window, bounds);
    }
    void set_window_visible(platform::WindowId window, bool visible) override {
        log.push_back("visible " + name_of(window) + (visible ? " 1" : " 0"));
        sim_.set_window_visible(window, visible);
    }
    void set_window_state(platform::WindowId window, platform::WindowState state) override {
        log.push_back("state " + name_of(window) + " " + std::to_string(static_cast<int>(state)));
        sim_.set_window_state(window, state);
    }
    void set_window_icon(platform::WindowId window, platform::IconId icon) override {
        sim_.set_window_icon(window, icon);
    }
    void repaint(platform::WindowId window, platform::ControlId control) override {
        sim_.repaint(window, control);
        if (on_repaint) {
            const sim::SimPlatform::Control* c = sim_.find_control(control);
            on_repaint(name_of(window), c != nullptr ? c->desc.name : std::string());
        }
    }
    std::uint32_t native_window_handle(platform::WindowId window) override {
        return sim_.native_window_handle(window);
    }
    std::uint32_t native_icon_handle(platform::IconId icon) override {
        return sim_.native_icon_handle(icon);
    }
    void run_modal(platform::WindowId window) override { sim_.run_modal(window); }
    platform::ControlId create_control(platform::WindowId window,
                                       const platform::ControlDesc& desc) override {
        return sim_.create_control(window, desc);
    }
    void set_control_caption(platform::ControlId control, std::string_view caption) override {
        const sim::SimPlatform::Control* c = sim_.find_control(control);
        log.push_back("text " + (c != nullptr ? c->desc.name : std::string("?")) + " " +
                      std::string(caption));
        sim_.set_control_caption(control, caption);
    }
    void set_control_bounds(platform::ControlId control, const platform::Rect& bounds) override {
        sim_.set_control_bounds(control, bounds);
    }
    void set_check_value(platform::ControlId control, int value) override {
        sim_.set_check_value(control, value);
    }
    void append_list_line(platform::ControlId control, std::string_view line) override {
        sim_.append_list_line(control, line);
    }
    void set_control_takes_focus(platform::ControlId control, bool takes_focus) override {
        sim_.set_control_takes_focus(control, takes_focus);
    }
    void set_control_covered(platform::ControlId control, bool covered) override {
        sim_.set_control_covered(control, covered);
    }
    double text_width(platform::ControlKind kind, std::string_view text) override {
        log.push_back("measure " + std::string(text));
        return sim_.text_width(kind, text);
    }
    platform::TimerId create_timer(platform::WindowId owner, int interval_ms) override {
        return sim_.create_timer(owner, interval_ms);
    }
    void destroy_timer(platform::TimerId timer) override { sim_.destroy_timer(timer); }
    void set_timer_asleep(platform::TimerId timer, bool asleep) override {
        sim_.set_timer_asleep(timer, asleep);
    }
    int run() override { return sim_.run(); }
    void yield() override { sim_.yield(); }
    [[noreturn]] void end_program(int exit_code) override { sim_.end_program(exit_code); }
    [[noreturn]] void end_with_failure(std::string_view text) override {
        sim_.end_with_failure(text);
    }
    platform::MessageBoxChoice message_box(std::string_view text, std::string_view title,
                                           int style) override {
        log.push_back("msgbox " + std::string(title));
        return sim_.message_box(text, title, style);
    }
    int popup_menu(platform::WindowId owner, const std::vector<std::string>& captions) override {
        return sim_.popup_menu(owner, captions);
    }
    platform::ScreenMetrics screen() override {
        platform::ScreenMetrics metrics = sim_.screen();
        metrics.left_twips = screen_left;
        metrics.top_twips = screen_top;
        return metrics;
    }
    platform::FrameInsets window_frame(platform::WindowId) override { return frame; }
    platform::MemoryStatus memory_status() override { return sim_.memory_status(); }
    void shell_notify_icon(platform::ShellMessage message,
                           const platform::ShellRecord& record) override {
        log.push_back("shell " + std::to_string(static_cast<int>(message)));
        shell_calls.push_back({message, record});
        sim_.shell_notify_icon(message, record);
    }
    bool has_notification_area() override { return sim_.has_notification_area(); }
    void set_tray_menu(platform::WindowId owner,
                       const std::vector<std::string>& captions) override {
        sim_.set_tray_menu(owner, captions);
    }
    std::string replace_file(const std::string& name, std::string_view contents) override {
        log.push_back("save " + name);
        return sim_.replace_file(name, contents);
    }
    platform::FileRead read_file(const std::string& name, std::size_t limit) override {
        if (before_read_file) {
            before_read_file();
        }
        platform::FileRead read = sim_.read_file(name, limit);
        if (after_read_file) {
            after_read_file();
        }
        return read;
    }
    platform::SetAside set_file_aside(const std::string& name, const std::string& aside) override {
        log.push_back("set aside " + name);
        return sim_.set_file_aside(name, aside);
    }
    bool hold_file(const std::string& name) override { return sim_.hold_file(name); }

  private:
    std::string name_of(platform::WindowId window) const {
        const sim::SimPlatform::Window* w = sim_.find_window(window);
        return w != nullptr ? w->desc.name : std::string("?");
    }

    sim::SimPlatform& sim_;
};

// Thrown when a script has no step left: the test has seen what it wanted.
struct ScriptDone {};

// A whole program on the simulated platform, driven by steps of the test's own: each step runs
// when the program waits for an event, as a scenario's commands do.
class ScriptedRun final : public sim::Input {
  public:
    ScriptedRun() : recorder(sim), app(recorder) { sim.set_input(this); }
    ~ScriptedRun() { sim.set_input(nullptr); }

    sim::SimPlatform sim;
    RecordingPlatform recorder;
    Application app;
    bool ended = false;

    void step(std::function<void()> action) { steps_.push_back(std::move(action)); }

    // Starts the program and runs the steps; returns once the steps are used up or the
    // program has ended.
    void run() {
        try {
            app.run();
        } catch (const sim::ProgramEnded&) {
            ended = true;
        } catch (const ScriptDone&) {
        }
    }

    void next() override {
        if (steps_.empty()) {
            throw ScriptDone{};
        }
        auto action = std::move(steps_.front());
        steps_.pop_front();
        action();
    }

  private:
    std::deque<std::function<void()>> steps_;
};

}  // namespace tarnlow::testing
