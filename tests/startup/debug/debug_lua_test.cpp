/*
 * Runs Lua snippets against the script side of DebugManager and Fps and checks the effect through
 * Eval or the C++ object. The fixture starts the game and supplies a stub TestUiPanel, and the
 * tests step frames of 1/30 s between script calls and checks. The Fps clock and last measurement
 * are static, so the tear-down resets them to keep one test from affecting the next.
 */
#include "startup/debug/debug_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/gui.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/consoles.h"
#include "engine/render/screen.h"
#include "startup/debug/debug_manager.h"
#include "startup/debug/fps.h"
#include "startup/started_game.h"
#include "support/lua_eval.h"
#include "support/message_boxes.h"

namespace Brimwick {
namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

class DebugLuaTest : public zr5::test::StartedGame {
 protected:
  void SetUp() override {
    StartedGame::SetUp();
    // The click at (10, 690) depends on this size: the GM button then covers x 5 to 125 and y 680
    // to 720.
    engine::Screen::SetSize(1280, 720);
    lua->DoString(
        "TestUiPanel = { shown = 0 } function TestUiPanel.show() TestUiPanel.shown = TestUiPanel.shown + 1 "
        "end");
  }
  void TearDown() override {
    Fps::SetClock(nullptr);
    Fps::mLastFps = 0;
    StartedGame::TearDown();
  }
  static void Frame() { engine::Engine::Get().Step(1.0f / 30); }
};

TEST_F(DebugLuaTest, ScriptsDriveTheOverlayAndItsButtonReachesTheirTestPanel) {
  EXPECT_TRUE(Eval<bool>(*lua, "DebugManager.Instance == nil"));
  DebugManager* overlay = engine::SceneObject::Create("overlay")->AddComponent<DebugManager>();
  EXPECT_TRUE(Eval<bool>(*lua, "rawequal(DebugManager.Instance, DebugManager.Instance)"));
  EXPECT_FALSE(Eval<bool>(*lua, "DebugManager.Instance.developMode"));
  lua->DoString("DebugManager.Instance:SetDevelopMode()");
  EXPECT_TRUE(Eval<bool>(*lua, "DebugManager.Instance.developMode"));
  EXPECT_EQ(zr5::test::BoxTexts(), std::vector<std::string>{"已进入开发者模式"});
  // developMode is read only.
  EXPECT_NE(ErrorOf(*lua, "DebugManager.Instance.developMode = false"), "no error");
  EXPECT_TRUE(overlay->developMode);

  // The GM button calls TestUiPanel.show when there is no inactive UI camera to wake.
  Frame();
  // The frame before draws the button and the frame after lets the click take effect.
  engine::Gui::Click({10, 690});
  Frame();
  EXPECT_EQ(Eval<int>(*lua, "TestUiPanel.shown"), 1);

  lua->DoString("DebugManager.Instance:ExitDevelopMode() DebugManager.Instance:ShowHideDebugInfo(true)");
  EXPECT_FALSE(overlay->developMode);
  EXPECT_TRUE(overlay->open);
  lua->DoString("DebugManager.Instance:ShowHideKestrelview(false)");
  EXPECT_FALSE(engine::LogConsole::Shown());
  lua->DoString("DebugManager.Instance:ShowHideKestrelview(true)");
  EXPECT_TRUE(engine::LogConsole::Shown());
}

TEST_F(DebugLuaTest, ScriptsSetTheFrameRateLimitAndHearTheStatus) {
  // A clock that stands still completes no second, so the rate stays at what the test writes to
  // mLastFps.
  Fps::SetClock([] { return std::int64_t{1}; });
  lua->DoString(R"(
    heard = {}
    monitor = Fps.Instance
    monitor:SetLimitData(5, 20, 10, function(status, fps) table.insert(heard, status .. ':' .. fps) end)
  )");
  Fps* fps = Fps::Instance();
  ASSERT_NE(fps, nullptr);
  Frame();  // its start hook clears the measurement
  EXPECT_TRUE(Eval<bool>(*lua, "rawequal(monitor, Fps.Instance)"));
  // 5 s at 30 frames a second give a window of 150 frames.
  EXPECT_EQ(fps->maxFrameCount, 150);
  // Set after the first frame, because the start hook would clear it. An average equal to the
  // limit of 20 already counts as Limited.
  Fps::mLastFps = 20;
  for (int i = 0; i < 150; ++i) Frame();
  Fps::mLastFps = 25;
  for (int i = 0; i < 150; ++i) Frame();
  EXPECT_EQ(Eval<std::string>(*lua, "table.concat(heard, ' ')"), "1:20 2:25");
  // Limited and UnlockLimit arrived as 1 and 2 above, so a sum of 3 leaves 0 for None.
  EXPECT_EQ(Eval<int>(*lua, "Fps.Status.None + Fps.Status.Limited + Fps.Status.UnlockLimit"), 3);

  // A callback built first as the delegate type works the same; Reset stops detection.
  lua->DoString(
      "monitor:SetLimitData(1, 30, 0, Fps.FPSDelegate(function(status, fps) table.insert(heard, 'd' .. fps) "
      "end))");
  // The new rest of 0 replaces the 10 s rest begun by UnlockLimit, so one window of 30 frames is
  // enough to report 25 against the limit of 30.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Eval<std::string>(*lua, "heard[3]"), "d25");
  EXPECT_NE(ErrorOf(*lua, "Fps.FPSDelegate(nil)"), "no error");
  lua->DoString("monitor:Reset()");
  EXPECT_EQ(fps->maxFrameCount, 0);

  // DestroySelf ends the monitor for the run.
  lua->DoString("Fps.DestroySelf()");
  Frame();
  EXPECT_TRUE(Eval<bool>(*lua, "Fps.Instance == nil"));
}

}  // namespace
}  // namespace Brimwick
