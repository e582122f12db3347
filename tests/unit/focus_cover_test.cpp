// The focus rule's geometry: a tab stop takes the focus while some part of it lies inside the
// frame that holds it and outside every frame created after it at its level, however those
// frames overlap one another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "runtime/form.h"
#include "windows/application.h"

namespace tarnlow::testing {
namespace {

using platform::ControlKind;
using platform::Rect;

struct Case {
    const char* what;
    Rect button;               // in the holding frame, which is 1000 by 1000 twips
    std::vector<Rect> covers;  // frames beside the button in the holding frame, above it
    bool takes_focus;
};

// A frame holding one button and, above the button, the case's frames.
class Panel final : public Form {
  public:
    Panel(Application& app, const Case& c)
        : Form(app, "Panel"),
          holder(*this, "Frame1", ControlKind::frame, nullptr, {500, 500, 1000, 1000}, ""),
          button(*this, "Command1", ControlKind::button, &holder, c.button, "OK", 0) {
        for (const Rect& cover : c.covers) {
            const std::string name = "Frame" + std::to_string(covers.size() + 2);
            covers.push_back(
                std::make_unique<Control>(*this, name, ControlKind::frame, &holder, cover, ""));
        }
    }

    Control holder;
    Control button;
    std::vector<std::unique_ptr<Control>> covers;

  protected:
    platform::WindowDesc desc() const override {
        platform::WindowDesc desc;
        desc.name = "Panel";
        desc.bounds = {0, 0, 3000, 3000};
        return desc;
    }
};

TEST(FocusCover, ATabStopTakesTheFocusWhileSomeOfItShows) {
    const Case cases[] = {
        {"nothing above it", {100, 100, 200, 100}, {}, true},
        {"one frame over all of it", {100, 100, 200, 100}, {{50, 50, 400, 300}}, false},
        {"one frame over all but a strip", {100, 100, 200, 100}, {{50, 50, 240, 300}}, true},
        {"one frame over exactly it", {100, 100, 200, 100}, {{100, 100, 200, 100}}, false},
        {"a frame that only touches it", {100, 100, 200, 100}, {{300, 0, 100, 400}}, true},
        {"two frames that together cover it",
         {100, 100, 200, 100},
         {{0, 0, 200, 400}, {200, 0, 200, 400}},
         false},
        {"two frames with a gap between them",
         {100, 100, 200, 100},
         {{0, 0, 190, 400}, {210, 0, 200, 400}},
         true},
        {"two overlapping frames that cover it",
         {100, 100, 200, 100},
         {{0, 0, 250, 150}, {150, 100, 300, 200}, {0, 140, 200, 100}},
         false},
        {"four frames around a hole in the middle",
         {100, 100, 300, 300},
         {{100, 100, 300, 100}, {100, 300, 300, 100}, {100, 200, 100, 100}, {300, 200, 100, 100}},
         true},
        {"four frames and the hole closed",
         {100, 100, 300, 300},
         {{100, 100, 300, 100},
          {100, 300, 300, 100},
          {100, 200, 100, 100},
          {300, 200, 100, 100},
          {190, 190, 120, 120}},
         false},
        {"outside the frame that holds it", {1100, 100, 200, 100}, {}, false},
        {"partly outside its frame, the inside part covered",
         {900, 100, 200, 100},
         {{850, 0, 150, 400}},
         false},
        {"partly outside its frame, some of the inside part showing",
         {900, 100, 200, 100},
         {{850, 0, 100, 400}},
         true},
    };
    for (const Case& c : cases) {
        sim::SimPlatform sim;
        Application app{sim};
        Panel panel{app, c};
        panel.load();
        EXPECT_EQ(panel.button.takes_focus(), c.takes_focus) << c.what;
    }
}

}  // namespace
}  // namespace tarnlow::testing
