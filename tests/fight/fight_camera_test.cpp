/*
 * Checks how the fight reaches its camera through FightCamera::provider and how
 * SceneComponent::Current chooses between several sets of anchors. A provider is a replaceable
 * function that returns the camera or null, and both no provider and a null result count as having
 * no camera. Anchors bound by the camera win over the most recently woken ones for as long as they
 * exist.
 */
#include "fight/fight_camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "fight/fight_manager.h"
#include "fight/scene_component.h"

namespace {

// A camera that notes what the fight asks of it.
struct NotingCamera : FightCamera {
  // Only notes the call and leaves FightManager::isPlaying alone, so a flag that is still true
  // shows that the manager left the clearing to the camera.
  void BackToIdleCameraSate() override { calls.push_back("idle"); }
  void Clear() override { calls.push_back("clear"); }
  void RecordCurCameraData() override { calls.push_back("record"); }
  SceneComponent* BattleScene() const override { return scene.Get(); }
  engine::Component* CameraCtrl() const override { return nullptr; }
  std::vector<std::string> calls;
  engine::Handle<SceneComponent> scene;
};

class FightCameraTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The provider and isPlaying are static, and an installed provider may refer to a camera local
    // to the test body, so both are reset before another test runs.
    FightCamera::provider.Reset();
    FightManager::isPlaying = false;
    engine::Engine::Reset();
  }
  static SceneComponent* Anchors(const char* name) {
    return engine::SceneObject::Create(name)->AddComponent<SceneComponent>();
  }
};

TEST_F(FightCameraTest, TheCameraEndsTheAttackAndIsClearedWithTheFight) {
  FightManager* fight = FightManager::Instance();
  FightManager::isPlaying = true;
  fight->OnAllBlockEnd(nullptr);
  EXPECT_FALSE(FightManager::isPlaying) << "without a camera the fight clears its flag itself";

  NotingCamera camera;
  FightCamera::provider.Install([&camera] { return &camera; });
  FightManager::isPlaying = true;
  fight->OnAllBlockEnd(nullptr);
  EXPECT_TRUE(FightManager::isPlaying) << "the camera's return to idle clears it";
  fight->Clear(false);
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"idle", "clear"}));

  FightCamera::provider.Install([]() -> FightCamera* { return nullptr; });
  FightManager::isPlaying = true;
  fight->OnAllBlockEnd(nullptr);
  EXPECT_FALSE(FightManager::isPlaying) << "a provider without a camera is no camera";
}

TEST_F(FightCameraTest, TheAnchorsAreTheCamerasOnceItHasBoundThem) {
  SceneComponent* bound = Anchors("bound");
  SceneComponent* latest = Anchors("latest");
  NotingCamera camera;
  FightCamera::provider.Install([&camera] { return &camera; });
  EXPECT_EQ(SceneComponent::Current(), latest) << "not bound yet: the most recently woken";
  camera.scene = bound;
  EXPECT_EQ(SceneComponent::Current(), bound);
  // The handle in camera.scene reads as null once the step has carried out the destruction, which
  // makes Current fall back.
  engine::Destroy(bound->GetSceneObject());
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(SceneComponent::Current(), latest) << "the bound anchors are gone";
}

}  // namespace
