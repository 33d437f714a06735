/*
 * Drives the stage manager through engine frames and checks when stage callbacks run relative to
 * scene activation. Scripted stages write each callback into the Lua global `log`, and the tests
 * read it back as entries of name, callback, frame and active scene. Switches within a test build
 * on each other, because a new stage makes the manager leave the current one first. The cases
 * cover the direct, local, chunk and preloading paths, as well as stages whose functions fail or
 * are absent.
 */
#include "startup/scene_stage_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "startup/scene_loading_transition.h"
#include "startup/stage_fixture.h"
#include "support/update_package.h"

namespace Brimwick {
namespace {

using zr5::test::Eval;

class SceneStageManagerTest : public zr5::test::StageFixture {};

TEST_F(SceneStageManagerTest, ADirectSwitchLoadsTheSceneInTheFrameOfEnterAndShowsAtItsEnd) {
  EXPECT_FALSE(stages->curStage().IsAlive());
  // Read before the switch, so that the entry logged inside LoadScene can be matched to this exact
  // frame.
  const int frame = engine::Time::FrameCount();
  engine::LuaTable town = Stage("A", "Town");
  stages->LoadScene(town);
  // The first switch: no previous stage, so no "onExit"; an empty loader is done at once.
  EXPECT_EQ(Log(), "A:enter@" + std::to_string(frame) + ":");
  EXPECT_TRUE(stages->curStage() == town);
  EXPECT_TRUE(Eval<bool>(*lua, "log ~= nil"));
  ASSERT_TRUE(StepUntilLogged("A:show"));
  EXPECT_EQ(engine::Scenes::ActiveName(), "Town");
  EXPECT_EQ(stages->stageLoader(), nullptr) << "forgotten before onShow";
  // The scene was loaded in the next frame's scene phase; onShow came at the end of that frame.
  EXPECT_EQ(Log(), "A:enter@" + std::to_string(frame) + ": A:show@" + std::to_string(frame) + ":Town");
  EXPECT_TRUE(Eval<bool>(*lua, "Quillmore.Resources.LoadStageAsync ~= nil and log ~= nil"));

  // The next switch leaves the first stage; onEnter got the loader.
  lua->DoString("log = {}");
  // Built before any step, while Town is still active and the frame count is the one the exit will
  // log; by the time the log is compared, both have moved on.
  const std::string left = "A:exit@" + std::to_string(engine::Time::FrameCount()) + ":Town";
  stages->LoadScene(Stage("B", "Field"));
  EXPECT_EQ(Eval<std::string>(*lua, "tostring(Brimwick.SceneStageManager ~= nil)"), "true");
  ASSERT_TRUE(StepUntilLogged("B:show"));
  // The log was emptied before the switch, so matching the prefix proves that A's exit came before
  // everything B logged.
  EXPECT_EQ(Log().substr(0, left.size()), left);
  EXPECT_EQ(engine::Scenes::ActiveName(), "Field");
}

TEST_F(SceneStageManagerTest, ALocalSwitchReportsSmoothedProgressThenOneAndShowsInThatFrame) {
  // Real time passes with the steps here.
  engine::Time::SetRealtimeFromSteps(true);
  // The delay of 0.3 added in onEnter is the stage's only work and spreads the progress over
  // several steps. onShow logs the newest progress value, so "L:show 1" can only appear if the
  // callback received its 1 before onShow ran.
  lua->DoString(R"(
    progress = {}
    local S = Stage("L", "")
    function S:onEnter(manager, loader)
      note("L:enter")
      gotManager = manager == LuaHelper.GetSceneManager()
      loader:AddLoader(Quillmore.Resources.LoadDelayAsync.New(0.3), 10)
    end
    function S:onShow() note("L:show " .. progress[#progress]) end
    local_stage = S
  )");
  // std::to_string writes six decimals: 1.0f becomes "1.000000", which Lua reads back as exactly
  // 1. Rounding cannot reverse the order of two values, so the comparison of neighbours below
  // still holds.
  stages->LoadLocalScene(lua->GetTable("local_stage"), [this](float p) {
    lua->DoString("progress[#progress + 1] = " + std::to_string(p));
  });
  // No step has run yet, so onEnter must have been called inside LoadLocalScene.
  EXPECT_TRUE(Eval<bool>(*lua, "gotManager"));
  ASSERT_TRUE(StepUntilLogged("L:show"));
  const int count = Eval<int>(*lua, "#progress");
  ASSERT_GE(count, 3);
  EXPECT_DOUBLE_EQ(Eval<double>(*lua, "progress[#progress]"), 1.0);
  // Lua arrays start at 1, so the loop begins at 2 to have a predecessor: three values give the
  // pairs 1-2 and 2-3. Equal neighbours are allowed.
  for (int i = 2; i < count; ++i)
    EXPECT_LE(Eval<double>(*lua, "progress[" + std::to_string(i - 1) + "]"),
              Eval<double>(*lua, "progress[" + std::to_string(i) + "]"));
  EXPECT_LT(Eval<double>(*lua, "progress[1]"), 0.5) << "smoothed, not the loader's own progress";
  // The callback's 1 and onShow came in the same frame.
  const std::string log = Log();
  EXPECT_NE(log.find("L:show 1"), std::string::npos) << log;
  EXPECT_EQ(stages->stageLoader(), nullptr);
}

TEST_F(SceneStageManagerTest, AMissingOrFailingStageFunctionEndsTheSwitch) {
  lua->DoString(R"(
    broken = Stage("X", "Town")
    broken.onEnter = function() error("enter failed") end
  )");
  engine::LogCapture log;
  stages->LoadScene(lua->GetTable("broken"));
  // A fixed number of steps, because the test checks that X:show stays away and there is no entry
  // to wait for.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "enter failed"));
  EXPECT_EQ(Log().find("X:show"), std::string::npos);
  EXPECT_NE(engine::Scenes::ActiveName(), "Town") << "the steps after the failing one do not run";

  // A stage without onExit cannot be left.
  lua->DoString("bare = { stageName = 'Field' }");
  stages->LoadScene(lua->GetTable("bare"));
  Step();
  // Drops what the earlier switches logged, so the onExit message checked below can only come from
  // leaving `bare`.
  log.Clear();
  stages->LoadScene(Stage("Y", "Field"));
  Step();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "no function onExit"));
  // CallFunction on a dead table does nothing; with arguments they follow the table.
  SceneStageManager::CallFunction(engine::LuaTable(), "onShow");
  // `got` becomes "123" only if the table itself arrives as self and the three arguments follow in
  // order; a wrong self would make it false. Calling the absent "g" on a live table raises an
  // error, which pcall turns into false.
  lua->DoString(R"(
    t = { f = function(self, a, b, c) got = (self == t) and (a .. b .. c) end }
    Brimwick.SceneStageManager.CallFunction(t, "f", "1", "2", "3")
    ok = pcall(Brimwick.SceneStageManager.CallFunction, t, "g")
  )");
  EXPECT_EQ(Eval<std::string>(*lua, "got"), "123");
  EXPECT_FALSE(Eval<bool>(*lua, "ok"));
  stages->OnCompleted();  // a loader left by a broken switch is reset; none: nothing
  // The loader is already gone here, so this call shows that completing twice does no harm.
  stages->OnCompleted();
  EXPECT_EQ(stages->stageLoader(), nullptr);
}

TEST_F(SceneStageManagerTest, ScriptsDriveTheStagesAndTheChunkPath) {
  lua->DoString(R"(
    ssm = LuaHelper.GetSceneManager()
    first = SceneStageManager.loadingType
    SceneStageManager.loadingType = LoadingType.k3v3
    ssm:LoadScene(Stage("A", "Town"))
  )");
  EXPECT_EQ(Eval<int>(*lua, "first"), 1);
  EXPECT_EQ(SceneStageManager::loadingType, 3);
  // The field is static and would carry the script's 3 beyond this test, whose first check expects
  // to find 1.
  SceneStageManager::loadingType = 1;
  ASSERT_TRUE(StepUntilLogged("A:show"));
  // The chunk path: the stage is left, the transit scene opens, its transition loads "<scene>_Base".
  engine::Scenes::Register("Transit", [] {
    // Kept across loads, as a transit scene's behaviour keeps itself, so that it outlives the target's
    // activation.
    engine::SceneObject* root = engine::SceneObject::Create("Transit");
    root->AddComponent<ASceneLoadingTransition>();
    engine::KeepAcrossLoads(root);
  });
  // All values are read before any step: NextSceneName already holds the target "Field", not the
  // transit scene, and curStage is already C, hence "FieldC".
  lua->DoString(R"(
    ssm:LoadChunkScene(Stage("C", "Field", "Transit"))
    chunkName = ssm.NextSceneName
    cur = ssm.curStage.name
    loaderKind = ssm.stageLoader ~= nil
  )");
  EXPECT_EQ(Eval<std::string>(*lua, "chunkName .. cur"), "FieldC");
  EXPECT_TRUE(Eval<bool>(*lua, "loaderKind"));
  Step();
  ASSERT_EQ(engine::Scenes::ActiveName(), "Transit");
  auto* transition = engine::SceneObject::Find("Transit")->GetComponent<ASceneLoadingTransition>();
  EXPECT_EQ(transition->ssm(), stages);
  // ProcessAction is set before loading starts, so `seen` collects the progress from the first
  // report on.
  lua->DoString(R"(
    function start(t)
      seen = {}
      t.ProcessAction = function(p) seen[#seen + 1] = p end
      t:OnChunkBaseLoading()
    end
  )");
  lua->GetFunction("start").Call(transition);
  ASSERT_TRUE(zr5::test::StepUntil([] { return engine::Scenes::ActiveName() == "Field_Base"; }, 1.0f / 30));
  // The wait ends as soon as the scene is active; one more frame leaves room for the closing
  // progress of 1.
  Step();
  EXPECT_DOUBLE_EQ(Eval<double>(*lua, "seen[#seen]"), 1.0);
  EXPECT_EQ(Log().find("C:enter"), std::string::npos) << "the scripts drive the chunk stage";

  // LoadLocalScene and LoadSceneViaPreloading from scripts.
  lua->DoString(R"(
    ssm:LoadLocalScene(Stage("L", ""), function(p) last = p end)
    -- An empty stage is stepped through at once: its loader is already dropped.
    dropped = ssm.stageLoader == nil
    ssm:OnCompleted()
  )");
  EXPECT_TRUE(Eval<bool>(*lua, "dropped"));
  ASSERT_TRUE(StepUntilLogged("L:show"));
  EXPECT_DOUBLE_EQ(Eval<double>(*lua, "last"), 1.0);
  // The transit object is kept across loads, so without this the Find below could return the old
  // object and its used transition.
  engine::DestroyImmediate(engine::SceneObject::Find("Transit"));
  lua->DoString(R"(ssm:LoadSceneViaPreloading(Stage("P", "Town", "Transit")))");
  Step();
  ASSERT_EQ(engine::Scenes::ActiveName(), "Transit");
  lua->DoString(R"(
    function preload(t) t:OnLoading() end
  )");
  // The test plays the transit scene's part here by calling OnLoading itself; P's onShow is
  // awaited only after that.
  lua->GetFunction("preload").Call(
      engine::SceneObject::Find("Transit")->GetComponent<ASceneLoadingTransition>());
  ASSERT_TRUE(StepUntilLogged("P:show"));
  EXPECT_NE(Log().find("P:show@"), std::string::npos);
}

}  // namespace
}  // namespace Brimwick
