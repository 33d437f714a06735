#include "fight/role_manager.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scenes.h"

namespace {

using engine::Engine;

class RoleManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(RoleManagerTest, AudioListenerIsAKeptRootThatOutlivesSceneLoads) {
  engine::Scenes::Register("Next", [] {});
  RoleManager* manager = RoleManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->audioListener);
  manager->CreateAudioListener();
  ASSERT_TRUE(manager->audioListener);
  engine::SceneObject* holder = manager->audioListener->GetSceneObject();
  EXPECT_EQ(holder->Name(), "AudioListener");
  EXPECT_EQ(holder->ParentObject(), nullptr);
  EXPECT_EQ(holder->SceneHandle(), Engine::Get().KeptSceneHandle());
  engine::Scenes::Load("Next");
  Engine::Get().Step(0.02f);
  Engine::Get().Step(0.02f);
  EXPECT_TRUE(manager->audioListener);
  EXPECT_EQ(engine::SceneObject::Find("AudioListener"), holder);
}

}  // namespace
