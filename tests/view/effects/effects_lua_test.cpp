#include "view/effects/effects_lua.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "resources/resources_lua.h"
#include "support/lua_eval.h"
#include "view/effects/effect_lifetime.h"

namespace {

using zr5::test::Eval;

TEST(EffectsLuaTest, ScriptsTimeAnEffectWithACallbackAndAPool) {
  engine::LuaState lua;
  engine::BindEngine(lua);
  Brimwick::BindResources(lua);
  BindEffects(lua);
  engine::SceneObject* prefab = engine::SceneObject::CreatePrototype("spark");
  Quillmore::PoolCache::CachePoolAsync pool("Sparks");
  engine::Transform* instance = pool.Spawn(prefab, nullptr);
  auto* timer = instance->GetSceneObject()->AddComponent<AutoDestroy>();
  lua.DoString(R"(
    function arm(ad, other, pool)
      same = ad == ad and not (ad == other)
      ad.cachePool = pool
      hasPool = ad.cachePool ~= nil
      ad:InvokeAutoDestroy(0.5, ad:Action(function(go) recycled = go.name end))
      life = ad.lifetime
      hasCallback = ad.onDestroyCallback ~= nil
    end)");
  auto* other = engine::SceneObject::Create("other")->AddComponent<AutoDestroy>();
  lua.GetFunction("arm").Call(timer, other, &pool);
  EXPECT_TRUE(Eval<bool>(lua, "same"));
  EXPECT_TRUE(Eval<bool>(lua, "hasPool"));
  EXPECT_TRUE(Eval<bool>(lua, "hasCallback"));
  EXPECT_FLOAT_EQ(Eval<float>(lua, "life"), 0.5f);
  EXPECT_EQ(timer->cachePool, &pool);
  for (int i = 0; i < 30; ++i) engine::Engine::Get().Step(0.02f);
  EXPECT_FALSE(pool.IsSpawned(instance));
  EXPECT_EQ(Eval<std::string>(lua, "recycled"), instance->GetSceneObject()->Name());

  // nil clears the callback.
  lua.DoString("function clear(ad) ad.onDestroyCallback = nil; ad.lifetime = 2 end");
  lua.GetFunction("clear").Call(other);
  EXPECT_FALSE(other->onDestroyCallback);
  EXPECT_FLOAT_EQ(other->lifetime, 2);
}

}  // namespace
