/*
 * Checks two hooks that InstallStartUpServices puts in place between libraries: the role manager's
 * scene-change clear reaches the shared effect pool, and the Lua manager's review check reads the
 * account server's flag.
 */
#include "startup/start_up_services.h"

#include <gtest/gtest.h>

#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "fight/role_manager.h"
#include "network/account/center_server_manager.h"
#include "view/effects/particle_prefab_loader.h"

namespace Brimwick {
namespace {

class StartUpServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallStartUpServices(); }
  void TearDown() override {
    // The hook is a static member and would otherwise outlive the test that installed it.
    RoleManager::effectPoolClear.Reset();
    engine::Engine::Reset();
  }
  static void Frame() { engine::Engine::Get().Step(1.0f / 30); }
};

TEST_F(StartUpServicesTest, TheSceneChangeClearEmptiesTheSharedEffectPool) {
  ParticleCache* cache = ParticlePrefabLoader::cache();
  ASSERT_NE(cache->ParticlePool(), nullptr);
  engine::Transform* effect =
      cache->ParticlePool()->Spawn(engine::SceneObject::CreatePrototype("spark"), nullptr);
  ASSERT_NE(effect, nullptr);
  // Despawning parks the effect in the pool instead of destroying it, so its later end can only
  // come from the pool being cleared.
  cache->ParticlePool()->Despawn(effect);
  engine::Handle<engine::Transform> parked(effect);
  RoleManager::Instance()->ChangeSceneClear();
  Frame();
  EXPECT_FALSE(parked) << "the pool went with what it held";
}

TEST_F(StartUpServicesTest, TheScriptHostsReviewCheckFollowsTheAccountServersFlag) {
  EXPECT_FALSE(LuaManager::reviewCheck.Get()());
  // The flag is set after the hook was installed, which shows that the check reads it on each
  // call.
  CenterServerManager::Instance()->Checking = 1;
  EXPECT_TRUE(LuaManager::reviewCheck.Get()());
}

}  // namespace
}  // namespace Brimwick
