#include "startup/debug/debug_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/facade.h"
#include "engine/core/engine.h"
#include "engine/core/gui.h"
#include "engine/core/scene_object.h"
#include "engine/platform/consoles.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "network/network_manager.h"
#include "startup/startup_package.h"
#include "support/message_boxes.h"
#include "ui/panels/panel_manager.h"

namespace {

using engine::Gui;
using engine::Rect;

// Where the overlay's buttons are on a 1280 x 720 screen.
constexpr Rect kModel{440, 80, 180, 50};
constexpr Rect kBlood{640, 80, 180, 50};
constexpr Rect kCount{440, 135, 180, 30};
constexpr Rect kClose{640, 135, 180, 30};
constexpr Rect kGm{5, 680, 120, 40};

class DebugManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(1280, 720);
    overlay = engine::SceneObject::Create("overlay")->AddComponent<DebugManager>();
    // The panel manager's static canvas and UI camera, which the overlay's buttons reach.
    Brimwick::PanelManager* panels = Brimwick::PanelManager::Instance();
    canvas = engine::SceneObject::Create("static canvas");
    panels->staticCanvas = canvas->AddComponent<engine::Canvas>();
    camera = panels->uiCamera();
  }
  void TearDown() override { engine::Engine::Reset(); }
  static void Frame() { engine::Engine::Get().Step(1.0f / 30); }
  static void Click(const Rect& at) {
    Gui::Click(at.center());
    Frame();
  }
  // The labels of the buttons drawn last frame, each with its rectangle.
  static std::vector<std::pair<std::string, Rect>> Buttons() {
    std::vector<std::pair<std::string, Rect>> buttons;
    for (const engine::GuiElement& e : Gui::Drawn())
      if (e.kind == engine::GuiElementKind::Button) buttons.emplace_back(e.text, e.position);
    return buttons;
  }

  zr5::test::StartUpPackage package;
  DebugManager* overlay = nullptr;
  engine::Handle<engine::SceneObject> canvas;
  engine::Handle<engine::Camera> camera;
};

TEST_F(DebugManagerTest, TheButtonsFollowOpenAndDevelopMode) {
  using Buttons_ = std::vector<std::pair<std::string, Rect>>;
  EXPECT_EQ(DebugManager::Instance(), overlay);
  Frame();
  EXPECT_TRUE(Buttons().empty());

  // Develop mode alone: only the GM button, at the bottom left.
  overlay->developMode = true;
  Frame();
  EXPECT_EQ(Buttons(), (Buttons_{{"GM Command", kGm}}));

  // Open without a network manager: the two toggles.
  overlay->developMode = false;
  overlay->ShowHideDebugInfo(true);
  Frame();
  EXPECT_EQ(Buttons(), (Buttons_{{"隐藏模型", kModel}, {"隐藏血条", kBlood}}));

  // With the facade's network manager, its message count and the close button.
  Brimwick::AppFacade::Instance().AddManager<Brimwick::NetworkManager>();
  overlay->developMode = true;
  Frame();
  EXPECT_EQ(Buttons(), (Buttons_{{"隐藏模型", kModel},
                                 {"隐藏血条", kBlood},
                                 {"协议处理量: 0/s", kCount},
                                 {"关闭Debug信息", kClose},
                                 {"GM Command", kGm}}));
  // The count's button does nothing; the close button hides the overlay's buttons.
  Click(kCount);
  EXPECT_TRUE(overlay->open);
  Click(kClose);
  EXPECT_FALSE(overlay->open);
  EXPECT_EQ(Buttons(), (Buttons_{{"GM Command", kGm}}));
}

TEST_F(DebugManagerTest, TheToggleButtonsFlipTheirStates) {
  overlay->ShowHideDebugInfo(true);
  Frame();
  // The head-bar button hides the static canvas at its first click, shows it at the second.
  Click(kBlood);
  EXPECT_FALSE(overlay->showBlood);
  EXPECT_FALSE(canvas->ActiveSelf());
  EXPECT_EQ(Gui::Find("显示血条").size(), 1u);
  Click(kBlood);
  EXPECT_TRUE(overlay->showBlood);
  EXPECT_TRUE(canvas->ActiveSelf());
  // Before a fight there is no static canvas: the state flips all the same.
  engine::DestroyImmediate(canvas.Get());
  Click(kBlood);
  EXPECT_FALSE(overlay->showBlood);

  // The model button flips its own state and label only.
  Click(kModel);
  EXPECT_FALSE(overlay->showModel);
  EXPECT_EQ(Gui::Find("显示模型").size(), 1u);
  Click(kModel);
  EXPECT_TRUE(overlay->showModel);
}

TEST_F(DebugManagerTest, TheGmButtonWakesAnInactiveUiCamera) {
  overlay->developMode = true;
  camera->GetSceneObject()->SetActive(false);
  Frame();
  Click(kGm);
  EXPECT_TRUE(camera->GetSceneObject()->ActiveSelf());
  // With the camera active the button asks the scripts' test panel instead (there is no Lua manager here,
  // so the call does nothing) and leaves the camera as it is.
  Click(kGm);
  EXPECT_TRUE(camera->GetSceneObject()->ActiveSelf());
}

TEST_F(DebugManagerTest, DevelopModeShowsOneBoxAndTheLogConsole) {
  engine::LogConsole::SetEnabled(false);
  overlay->SetDevelopMode();
  overlay->SetDevelopMode();
  EXPECT_TRUE(overlay->developMode);
  EXPECT_EQ(zr5::test::BoxTexts(), std::vector<std::string>{"已进入开发者模式"});
  EXPECT_TRUE(engine::LogConsole::Enabled());
  EXPECT_TRUE(engine::LogConsole::Shown());
  // Leaving develop mode leaves the console as it is; the console is hidden on its own.
  overlay->ExitDevelopMode();
  EXPECT_FALSE(overlay->developMode);
  EXPECT_TRUE(engine::LogConsole::Shown());
  overlay->ShowHideKestrelview(false);
  EXPECT_FALSE(engine::LogConsole::Shown());
  EXPECT_TRUE(engine::LogConsole::Enabled());
  // A second entry into develop mode shows a second box.
  overlay->SetDevelopMode();
  EXPECT_EQ(zr5::test::Boxes().size(), 2u);
}

TEST_F(DebugManagerTest, TheOverlaySurvivesSceneLoadsAndInstanceFollowsTheLastCreated) {
  EXPECT_EQ(overlay->GetSceneObject()->SceneHandle(), engine::Engine::Get().KeptSceneHandle());
  DebugManager* second = engine::SceneObject::Create("second")->AddComponent<DebugManager>();
  EXPECT_EQ(DebugManager::Instance(), second);
  engine::DestroyImmediate(second->GetSceneObject());
  EXPECT_EQ(DebugManager::Instance(), nullptr);
}

}  // namespace
