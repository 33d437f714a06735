/*
 * Runs Lua scripts against the screen bindings and reads the globals they leave behind through
 * Eval. Each test gets a fresh Lua state, with the engine bound first and the screen classes
 * second. The objects behind the bindings live on the C++ side, so some results are checked there
 * as well.
 */
#include "view/screen/screen_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/platform/device.h"
#include "engine/render/screen.h"
#include "foundation/config/user_config.h"
#include "support/lua_eval.h"
#include "view/screen/quality_manager.h"
#include "view/screen/screen_resolution.h"

namespace {

using zr5::test::Eval;

class ScreenLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::BindEngine(lua);
    BindScreen(lua);
  }
  void TearDown() override {
    lua.Close();
    engine::Device::Reset();
  }
  engine::LuaState lua;
};

// AdjustResolution picks the design size and setDesignContentScale then derives the scaled one
// from it. At 2340x1080 the height stays 900 and the width becomes 900 * 2340 / 1080 = 1950.
TEST_F(ScreenLuaTest, ScriptsReadTheResolutionAndCannotWriteIt) {
  engine::Screen::SetSize(2340, 1080);
  Config::User_Config::quality = 1;
  engine::SceneObject::Create("StartScene")->AddComponent<ScreenResolution>();
  lua.DoString(R"(
    local sr = ScreenResolution.GetInstance()
    same = sr == ScreenResolution.Instance
    sr:AdjustResolution()
    sr:setDesignContentScale()
    sizes = string.format("%d %d %d %d %d %d %d", sr.designWidth, sr.designHeight, sr.defaultWidth,
                          sr.defaultHeight, sr.scaleWidth, sr.scaleHeight, sr.bangOffset)
    bang = sr:IsBangScreen()
    writable = pcall(function() sr.scaleWidth = 3 end)
  )");
  EXPECT_TRUE(Eval<bool>(lua, "same"));
  EXPECT_EQ(Eval<std::string>(lua, "sizes"), "1600 900 2340 1080 1950 900 0");
  EXPECT_FALSE(Eval<bool>(lua, "bang"));
  // The refused assignment raises a Lua error, which pcall turns into false.
  EXPECT_FALSE(Eval<bool>(lua, "writable"));
  EXPECT_EQ(ScreenResolution::Instance()->scaleWidth, 1950);
}

TEST_F(ScreenLuaTest, ScriptsListenToQualityChangesAndRemoveTheirFunctions) {
  lua.DoString(R"(
    heard = {}
    local function listen(level) heard[#heard + 1] = "a" .. level end
    local q = QualityManager.Instance
    same = q == QualityManager.GetInstance()
    q:AddQualityChangeDelegate(QualityManager.OnQualityChanged(listen))
    q:AddQualityChangeDelegate(function(level) heard[#heard + 1] = "b" .. level end)
    q:AddQualityChangeDelegate(listen)
    before = q.currentQuality
    q:SetQuality(1)
    q:RemoveQualityChangeDelegate(listen)
    q:SetQuality(0)
    q:UpdateShadowProject()
    q:AddQualityChangeDelegate(nil)
    q:RemoveQualityChangeDelegate(nil)
    after = q.currentQuality
    heardText = table.concat(heard, " ")
    other = QualityManager.New()
    separate = other ~= q
  )");
  EXPECT_TRUE(Eval<bool>(lua, "same"));
  EXPECT_EQ(Eval<int>(lua, "before"), 2);
  EXPECT_EQ(Eval<int>(lua, "after"), 0);
  // Listeners run in the order they were added, and a function added twice runs twice: a1 b1 a1.
  // Removing listen drops one entry, the earliest, although that one was wrapped in
  // OnQualityChanged, so the next change gives b0 a0. Adding or removing nil raises no error.
  EXPECT_EQ(Eval<std::string>(lua, "heardText"), "a1 b1 a1 b0 a0");
  EXPECT_TRUE(Eval<bool>(lua, "separate"));
}

TEST_F(ScreenLuaTest, AScriptListenerThatFailsStopsTheChangeWithItsError) {
  lua.DoString(R"(
    QualityManager.Instance:AddQualityChangeDelegate(function(level) error("no " .. level) end)
    ok, message = pcall(function() QualityManager.Instance:SetQuality(1) end)
  )");
  EXPECT_FALSE(Eval<bool>(lua, "ok"));
  EXPECT_NE(Eval<std::string>(lua, "message").find("no 1"), std::string::npos);
  // The level is stored before the listeners run, so a failing listener does not undo it.
  EXPECT_EQ(QualityManager::currentQuality(), 1);
}

}  // namespace
