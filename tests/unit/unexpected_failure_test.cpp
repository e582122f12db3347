// A failure no handler expects: the user is told, the tray icon goes, the program ends.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/sim/sim_platform.h"
#include "tray/tray_icon_host.h"
#include "windows/application.h"
#include "windows/form.h"

namespace tarnlow::testing {
namespace {

using platform::ControlKind;

// A window whose button's handler fails.
class Failing final : public Form {
  public:
    explicit Failing(Application& app)
        : Form(app, "Failing"),
          button(*this, "Command1", ControlKind::button, nullptr, {120, 120, 1200, 375}, "Go", 0) {}
    Control button;
    void on_click(Control&) override { throw std::runtime_error("the disk went away"); }

  protected:
    platform::WindowDesc desc() const override {
        platform::WindowDesc window;
        window.name = "Failing";
        window.bounds = {0, 0, 3000, 2000};
        return window;
    }
};

TEST(UnexpectedFailure, IsToldInWordsAndEndsTheProgramWithItsTrayIcon) {
    sim::SimPlatform sim;
    Application app(sim);
    app.tray_icon_host().Update(true);
    ASSERT_EQ(sim.tray_icons().size(), 1u);
    Failing failing(app);
    failing.show();
    // The sim ends the program by unwinding with its own end, which is no std::exception.
    EXPECT_THROW(sim.click("Failing", "Command1"), sim::ProgramEnded);
    EXPECT_TRUE(sim.ended());
    EXPECT_EQ(sim.failure(),
              "Tarnlow met an unexpected error and has to stop:\nthe disk went away");
    EXPECT_TRUE(sim.tray_icons().empty());
}

}  // namespace
}  // namespace tarnlow::testing
