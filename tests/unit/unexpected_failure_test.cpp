// A failure no handler expects: the user is told, the tray icon goes, the program ends, wherever
// the failure starts.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/sim/sim_platform.h"
#include "runtime/form.h"
#include "tray/tray_icon_host.h"
#include "windows/application.h"

namespace tarnlow::testing {
namespace {

using platform::ControlKind;

// A window whose button's handler and tray callback fail.
class Failing final : public Form, public TrayIconOwner {
  public:
    explicit Failing(Application& app)
        : Form(app, "Failing"),
          button(*this, "Command1", ControlKind::button, nullptr, {120, 120, 1200, 375}, "Go", 0) {}
    Control button;
    void on_click(Control&) override { throw std::runtime_error("the disk went away"); }
    void TrayIconCallback(platform::MouseCode) override {
        throw std::runtime_error("the disk went away");
    }

  protected:
    platform::WindowDesc desc() const override {
        platform::WindowDesc window;
        window.name = "Failing";
        window.bounds = {0, 0, 3000, 2000};
        return window;
    }
};

TEST(UnexpectedFailure, IsToldInWordsAndEndsTheProgramWithItsTrayIcon) {
    struct Case {
        const char* origin;
        std::function<void(sim::SimPlatform&)> fail;
    };
    const Case cases[] = {
        {"a button", [](sim::SimPlatform& sim) { sim.click("Failing", "Command1"); }},
        {"the tray icon", [](sim::SimPlatform& sim) { sim.tray_notify(517); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        sim::SimPlatform sim;
        Application app(sim);
        Failing failing(app);
        failing.show();
        app.tray_icon_host().SetCallback(failing);
        app.tray_icon_host().Update(true);
        ASSERT_EQ(sim.tray_icons().size(), 1u);
        // The sim ends the program by unwinding with its own end, which is no std::exception.
        EXPECT_THROW(c.fail(sim), sim::ProgramEnded);
        EXPECT_TRUE(sim.ended());
        EXPECT_EQ(sim.failure(),
                  "Tarnlow met an unexpected error and has to stop:\nthe disk went away");
        EXPECT_TRUE(sim.tray_icons().empty());
    }
}

}  // namespace
}  // namespace tarnlow::testing
