#include "startup/escape_quit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/scene/scenes.h"
#include "foundation/config/app_const.h"
#include "startup/start_up_services.h"
#include "support/files.h"
#include "support/lua_eval.h"
#include "support/message_boxes.h"
#include "support/temp_package.h"
#include "ui/panels/panel_manager.h"
#include "ui/text/language_tips.h"

namespace Brimwick {
namespace {

using Quillmore::MessageBox::MessageBox;
using zr5::test::Boxes;

class EscapeQuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time-outs under test count real time: here it passes with the steps.
    engine::Time::SetRealtimeFromSteps(true);
    package.WriteResource("Message Box.json",
                          zr5::test::ReadFile(std::string(ZR5_TEST_DATA_DIR) + "/ui/Message Box.json"));
    if (LanguageTips::GetValue("CANCEL").empty())
      LanguageTips::Initialize(R"([{"name": "EXIT_CONTENT_TIPS", "value": "Leave the game?"},
                                 {"name": "EXIT_TITLE_TIPS", "value": "Quit"},
                                 {"name": "CONFIRM_TIPS", "value": "Leave"}, {"name": "CANCEL", "value": "Stay"}])");
    quit = AppFacade::Instance().AddManager<EscapeQuit>();
  }
  void TearDown() override { engine::Engine::Reset(); }

  // Frames of 0.1 s until the real time reaches `t`.
  static void StepTo(float t) {
    while (engine::Time::RealtimeSinceStartup() < t - 0.001f) engine::Engine::Get().Step(0.1f);
  }
  // The Back key goes down in the next frame (its real time is the time now + 0.1 s) and up in the one
  // after.
  static void Back() {
    engine::Input::PressKey(engine::KeyCode::Escape);
    engine::Engine::Get().Step(0.1f);
    engine::Input::ReleaseKey(engine::KeyCode::Escape);
    engine::Engine::Get().Step(0.1f);
  }

  zr5::test::TempPackage package;
  EscapeQuit* quit = nullptr;
};

TEST_F(EscapeQuitTest, APressOpensTheBoxAndASecondHalfASecondLaterClosesIt) {
  StepTo(0.9f);
  Back();  // down at 1.0 s
  ASSERT_EQ(Boxes().size(), 1u);
  MessageBox* box = Boxes()[0];
  // The tip texts (the built-in ones, when an earlier case in this process loaded them).
  EXPECT_EQ(box->Message->text, LanguageTips::GetValue("EXIT_CONTENT_TIPS"));
  EXPECT_EQ(box->Title->text, LanguageTips::GetValue("EXIT_TITLE_TIPS"));
  EXPECT_FALSE(box->Message->text.empty());
  EXPECT_TRUE(quit->showExit);
  EXPECT_EQ(quit->box.Get(), box);

  StepTo(1.2f);
  Back();  // down at 1.3 s: too soon, ignored
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(quit->showExit);

  StepTo(1.5f);
  Back();  // down at 1.6 s: closes the box without its answer
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(quit->showExit);
  EXPECT_FALSE(engine::Engine::Get().QuitRequested());
}

TEST_F(EscapeQuitTest, TheFirstHalfSecondAndTheScriptsWindowsTakeThePress) {
  StepTo(0.3f);
  Back();  // down at 0.4 s, less than half a second after start-up
  EXPECT_TRUE(Boxes().empty());

  // A special window is up: the panel manager takes the key for the scripts.
  PanelManager::Instance()->DealSpecialWin(1);
  StepTo(1.0f);
  Back();
  EXPECT_TRUE(Boxes().empty()) << "a window took the key";
  EXPECT_FALSE(quit->showExit);

  PanelManager::Instance()->DealSpecialWin(-1);
  StepTo(2.0f);
  Back();
  EXPECT_EQ(Boxes().size(), 1u) << "no window took it";
}

TEST_F(EscapeQuitTest, TheBoxesButtonsAnswer) {
  StepTo(1.0f);
  Back();
  ASSERT_EQ(Boxes().size(), 1u);
  Boxes()[0]->LeftButton->Press();  // "Stay"
  engine::Engine::Get().Step(0.1f);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(quit->showExit);
  EXPECT_FALSE(quit->box);
  EXPECT_FALSE(engine::Engine::Get().QuitRequested());

  StepTo(2.0f);
  Back();  // the next accepted press opens it again
  ASSERT_EQ(Boxes().size(), 1u);
  Boxes()[0]->RightButton->Press();  // "Leave"
  EXPECT_TRUE(engine::Engine::Get().QuitRequested());
  EXPECT_FALSE(quit->box);
}

TEST_F(EscapeQuitTest, ABoxDestroyedElsewhereIsOpenedAgainByTheNextPress) {
  StepTo(1.0f);
  Back();
  ASSERT_EQ(Boxes().size(), 1u);
  engine::Destroy(Boxes()[0]->GetSceneObject());
  engine::Engine::Get().Step(0.1f);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(quit->showExit) << "its answer never came";

  StepTo(2.0f);
  Back();
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(quit->showExit);
}

TEST_F(EscapeQuitTest, ARememberedSceneIsLoadedInsteadOfTheBox) {
  bool loaded = false;
  engine::Scenes::Register("Town", [&] { loaded = true; });
  quit->lastSceneName = "Town";
  StepTo(1.0f);
  Back();
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(Boxes().empty());
}

// The start-up services hand the key to the panel manager, which passes it on to the scripts' window
// handling: the special windows first, then the last shown panel.
class EscapeQuitPanelsTest : public EscapeQuitTest {
 protected:
  void SetUp() override {
    EscapeQuitTest::SetUp();
    AppConst::LuaBundleMode = false;
    package.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      got = {}
      COMMONCTRL = {}
      function COMMONCTRL.EscapeDeal(name) got[#got + 1] = name end
      function COMMONCTRL.EscapeSpecialDeal(count) got[#got + 1] = "special:" .. count end
    )");
    InstallStartUpServices();
    LuaManager* host = AppFacade::Instance().AddManager<LuaManager>();
    host->InitStart(nullptr);
    lua = host->mainLua();
  }
  std::string Got() { return zr5::test::Eval<std::string>(*lua, "table.concat(got, ' ')"); }

  engine::LuaState* lua = nullptr;
};

TEST_F(EscapeQuitPanelsTest, TheBackKeyReachesTheScriptsThroughThePanelManager) {
  ASSERT_NE(lua, nullptr);
  PanelManager::Instance()->uiShowList = {"BagPanel", "ShopPanel"};
  StepTo(1.0f);
  Back();
  EXPECT_EQ(Got(), "ShopPanel");
  EXPECT_TRUE(Boxes().empty());
  lua->DoString("PanelManager.Instance:DealSpecialWin(2)");
  StepTo(2.0f);
  Back();
  EXPECT_EQ(Got(), "ShopPanel special:2");
  // Nothing shown and no special window: the quit question.
  lua->DoString("PanelManager.Instance:DealSpecialWin(-2)");
  PanelManager::Instance()->uiShowList.clear();
  StepTo(3.0f);
  Back();
  EXPECT_EQ(Boxes().size(), 1u);
}

}  // namespace
}  // namespace Brimwick
