/*
 * Registers three scenes, each a function that creates one named object, and follows loads and
 * unloads by looking for those objects. Load and LoadAsync only queue the work; a later engine
 * step swaps the scenes and runs the function. A test must therefore call Step before it looks for
 * the result.
 */
#include "engine/scene/scenes.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace engine {
namespace {

class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scenes::Register("Start", [] { SceneObject::Create("start-object"); });
    Scenes::Register("Update", [] { SceneObject::Create("update-object"); });
    Scenes::Register("Extra", [] { SceneObject::Create("extra-object"); });
  }
  void TearDown() override { Engine::Reset(); }
  static void Step() { Engine::Get().Step(0.02f); }
};

TEST_F(ScenesTest, SingleLoadKeepsOnlyKeptObjects) {
  ASSERT_TRUE(Scenes::Load("Start"));
  EXPECT_EQ(SceneObject::Find("start-object"), nullptr);  // takes effect next frame
  Step();
  EXPECT_EQ(Scenes::ActiveName(), "Start");
  // Handles are used for what the load destroys, since they can still be tested once their objects
  // are gone.
  Handle<SceneObject> plain(SceneObject::Create("plain"));
  SceneObject* kept = SceneObject::Create("kept");
  SceneObject::Create("kept-child", kept->GetTransform());
  // Marking the root is enough: its child survives the load with it.
  KeepAcrossLoads(kept);
  Handle<SceneObject> startObject(SceneObject::Find("start-object"));
  ASSERT_TRUE(startObject);

  Scenes::Load("Update");
  Step();
  EXPECT_EQ(Scenes::ActiveName(), "Update");
  EXPECT_FALSE(plain);
  EXPECT_FALSE(startObject);
  EXPECT_NE(SceneObject::Find("kept/kept-child"), nullptr);
  EXPECT_NE(SceneObject::Find("update-object"), nullptr);
  // The kept objects do not count as a scene of their own.
  EXPECT_EQ(Scenes::LoadedCount(), 1);
}

TEST_F(ScenesTest, AsyncLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
  auto op = Scenes::LoadAsync("Update");
  ASSERT_TRUE(op);
  // This must come before the first Step, or the load could finish in it.
  op->SetAllowActivation(false);
  bool completed = false;
  op->OnCompleted([&](SceneOperation&) { completed = true; });
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
  }
  EXPECT_EQ(SceneObject::Find("update-object"), nullptr);
  op->SetAllowActivation(true);
  Step();
  EXPECT_TRUE(op->IsDone());
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_TRUE(completed);
  EXPECT_NE(SceneObject::Find("update-object"), nullptr);
}

TEST_F(ScenesTest, AdditiveLoadAndUnload) {
  Scenes::Load("Start");
  Step();
  Scenes::LoadAsync("Extra", LoadSceneMode::Additive);
  Step();
  // An additive load raises the count but leaves the active scene as it was.
  EXPECT_EQ(Scenes::LoadedCount(), 2);
  EXPECT_EQ(Scenes::ActiveName(), "Start");
  EXPECT_NE(SceneObject::Find("extra-object"), nullptr);
  auto op = Scenes::UnloadAsync("Extra");
  ASSERT_TRUE(op);
  Step();
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(SceneObject::Find("extra-object"), nullptr);
  EXPECT_NE(SceneObject::Find("start-object"), nullptr);
  EXPECT_EQ(Scenes::UnloadAsync("Start"), nullptr);  // the only scene stays
}

TEST_F(ScenesTest, UnknownSceneIsAnError) {
  LogCapture log;
  // A name that was never registered gives false here and null from LoadAsync; neither call
  // throws.
  EXPECT_FALSE(Scenes::Load("Nowhere"));
  EXPECT_EQ(Scenes::LoadAsync("Nowhere"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
}

}  // namespace
}  // namespace engine
