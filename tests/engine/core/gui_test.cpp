#include "engine/core/gui.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Draws a label and a button each pass and counts the clicks its button takes.
class Panel : public Component {
  ZR5_TYPE(Panel, Component, "Test.GuiPanel")

 public:
  Rect button{10, 10, 100, 40};
  std::string label = "label";
  int clicks = 0;
  std::vector<GuiEvent> passes;
  bool throws = false;

  void OnGui() override {
    passes.push_back(Gui::CurrentEvent());
    Gui::Label({0, 0, 50, 20}, label);
    if (throws) throw std::runtime_error("broken panel");
    if (Gui::Button(button, "press")) ++clicks;
  }
};

class GuiTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  static Panel* MakePanel(const char* name) { return SceneObject::Create(name)->AddComponent<Panel>(); }
  static void Frame() { Engine::Get().Step(1.0f / 30); }
};

TEST_F(GuiTest, TheRepaintPassRecordsWhatEachComponentDrew) {
  Panel* first = MakePanel("first");
  Panel* second = MakePanel("second");
  second->label = "other";
  EXPECT_TRUE(Gui::Drawn().empty());
  Frame();
  const std::vector<GuiElement>& drawn = Gui::Drawn();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].kind, GuiElementKind::Label);
  EXPECT_EQ(drawn[0].text, "label");
  EXPECT_EQ(drawn[0].owner, first);
  EXPECT_EQ(drawn[1].kind, GuiElementKind::Button);
  EXPECT_EQ(drawn[1].position, Rect(10, 10, 100, 40));
  EXPECT_EQ(drawn[3].owner, second);
  EXPECT_EQ(Gui::Find("other").size(), 1u);
  EXPECT_EQ(Gui::Find("press").size(), 2u);
  EXPECT_EQ(first->passes, std::vector<GuiEvent>{GuiEvent::Repaint});
  EXPECT_EQ(Gui::CurrentEvent(), GuiEvent::None);

  // Each frame's record replaces the last; a disabled component draws nothing.
  first->SetEnabled(false);
  Frame();
  ASSERT_EQ(Gui::Drawn().size(), 2u);
  EXPECT_EQ(Gui::Drawn()[0].owner, second);
  second->GetSceneObject()->SetActive(false);
  Frame();
  EXPECT_TRUE(Gui::Drawn().empty());
}

TEST_F(GuiTest, AClickReachesTheFirstButtonDrawnUnderItInItsOwnPass) {
  Panel* first = MakePanel("first");
  Panel* second = MakePanel("second");
  struct Case {
    Vector2 point;
    int first;
    int second;
  };
  const Case cases[] = {
      {{10, 10}, 1, 0},      // the top left corner is inside
      {{109.9f, 49}, 1, 0},  // so is the inside of the far edges
      {{110, 20}, 0, 0},     // the far edges are not
      {{5, 5}, 0, 0},
  };
  for (const Case& c : cases) {
    first->clicks = second->clicks = 0;
    Gui::Click(c.point);
    Frame();
    EXPECT_EQ(first->clicks, c.first) << c.point.x << "," << c.point.y;
    EXPECT_EQ(second->clicks, c.second) << c.point.x << "," << c.point.y;
  }
  // A button to the side takes a click that the first one's rectangle misses.
  second->button = {200, 10, 50, 50};
  first->clicks = 0;
  Gui::Click({210, 20});
  Frame();
  EXPECT_EQ(first->clicks, 0);
  EXPECT_EQ(second->clicks, 1);

  // Two clicks in one frame: two click passes before the repaint, in their order.
  first->passes.clear();
  first->clicks = 0;
  Gui::Click({20, 20});
  Gui::Click({20, 20});
  Frame();
  EXPECT_EQ(first->clicks, 2);
  EXPECT_EQ(first->passes, (std::vector<GuiEvent>{GuiEvent::Click, GuiEvent::Click, GuiEvent::Repaint}));
  // Click passes draw nothing: the record is the repaint's alone.
  EXPECT_EQ(Gui::Find("press").size(), 2u);
  // A click is delivered once.
  Frame();
  EXPECT_EQ(first->clicks, 2);
}

TEST_F(GuiTest, AThrowingComponentIsLoggedAndTheOthersStillDraw) {
  Panel* broken = MakePanel("broken");
  broken->throws = true;
  MakePanel("fine")->label = "fine";
  LogCapture log;
  Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "broken panel"));
  EXPECT_EQ(Gui::Find("fine").size(), 1u);
  // What the broken one drew before it threw stays in the record.
  EXPECT_EQ(Gui::Find("label").size(), 1u);
}

TEST_F(GuiTest, AResetForgetsClicksAndRecords) {
  Panel* panel = MakePanel("panel");
  Frame();
  Gui::Click({20, 20});
  Engine::Reset();
  EXPECT_TRUE(Gui::Drawn().empty());
  panel = MakePanel("again");
  Frame();
  EXPECT_EQ(panel->clicks, 0);
  EXPECT_EQ(Gui::Drawn().size(), 2u);
}

}  // namespace
}  // namespace engine
