/*
 * Exercises a pool shared by the whole run that spawns bundle templates by path, first through its
 * C++ calls and then through its Lua binding. The fixture turns bundle mode on and sets up the
 * login bundles before a test, so that "ui/login" can be resolved. Both tests follow the same
 * round trip: spawn an object, give it back, spawn again and expect the very same object.
 */
#include "resources/pool_cache/lua_cache_pool.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/pool/spawn_pool.h"
#include "foundation/config/app_const.h"
#include "resources/bundle_fixture.h"
#include "resources/pool_cache/cache_manager.h"
#include "resources/resources_lua.h"
#include "support/lua_eval.h"

namespace {

using zr5::test::Eval;

class LuaCachePoolTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    Brimwick::AppConst::AssetBundleMode = true;
    UseLoginBundles();
    LoadMapAndManifest();
  }
  // Compares addresses, so it answers for this very pool and not for some other cache that happens
  // to be registered.
  static bool Listed() {
    for (const auto& c : Quillmore::PoolCache::CacheManager::GetInstance()->caches)
      if (c.Get() == LuaCachePool::cache()) return true;
    return false;
  }
};

TEST_F(LuaCachePoolTest, ScriptsSpawnTemplatesAndGiveThemBack) {
  LuaCachePool* cache = LuaCachePool::cache();
  EXPECT_EQ(LuaCachePool::cache(), cache) << "one for the run";
  EXPECT_TRUE(Listed());
  EXPECT_EQ(cache->LuaPool()->PoolName(), "LuaObject");

  engine::SceneObject* parent = engine::SceneObject::Create("Parent");
  engine::SceneObject* a = LuaCachePool::LoadPrefabDynamical("ui/login", parent->GetTransform());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetTransform()->Parent(), parent->GetTransform());
  EXPECT_EQ(a->GetTransform()->LocalPosition(), engine::Vector3(1, 1, 1)) << "not the origin";
  EXPECT_TRUE(cache->LuaPool()->IsSpawned(a->GetTransform()));

  // Back to the pool it stays active, parked out of view; the next spawn takes it again.
  cache->DestroyFromLua(a);
  EXPECT_FALSE(cache->LuaPool()->IsSpawned(a->GetTransform()));
  EXPECT_TRUE(a->ActiveSelf());
  // The object just given back is the one expected here, so a fresh clone would fail the
  // comparison. A null parent is accepted.
  EXPECT_EQ(LuaCachePool::LoadPrefabDynamical("ui/login", nullptr), a);

  // An object the pool did not make is destroyed.
  engine::Handle<engine::SceneObject> other = engine::SceneObject::Create("Other");
  cache->DestroyFromLua(other.Get());
  cache->DestroyFromLua(nullptr);
  Step();
  EXPECT_FALSE(other);
  EXPECT_EQ(LuaCachePool::LoadPrefabDynamical("ui/absent", nullptr), nullptr);

  // Destroy unlists it and drops the pool; the next spawn makes the pool again.
  cache->Destroy();
  EXPECT_FALSE(Listed());
  // Destroy does not end the shared instance: the same pointer comes back, and the spawn below
  // starts again from it.
  EXPECT_EQ(LuaCachePool::cache(), cache);
  Step();
  EXPECT_NE(LuaCachePool::LoadPrefabDynamical("ui/login", nullptr), nullptr);
}

TEST_F(LuaCachePoolTest, ScriptsReachThePool) {
  engine::LuaState lua;
  engine::BindEngine(lua);
  Brimwick::BindResources(lua);
  lua.DoString(R"(
    local go = LuaCachePool.LoadPrefabDynamical("ui/login", nil)
    spawned = go ~= nil
    LuaCachePool.cache:DestroyFromLua(go)
    again = LuaCachePool.LoadPrefabDynamical("ui/login", nil) == go
  )");
  EXPECT_TRUE(Eval<bool>(lua, "spawned and again"));
}

}  // namespace
