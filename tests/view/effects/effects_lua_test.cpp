/*
 * Runs Lua functions against the bound effect types and compares what the scripts saw with the
 * state of the C++ objects. Each test binds the engine, then the resources, then the effects into
 * a fresh LuaState, defines global functions with DoString and calls them through GetFunction. The
 * scripts leave their findings in Lua globals, which Eval reads back. Engine steps between the
 * script call and the later checks give timers and load routines the time they need.
 */
#include "view/effects/effects_lua.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/render/renderer.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "resources/resources_lua.h"
#include "support/lua_eval.h"
#include "view/effects/effect_lifetime.h"
#include "view/effects/effects_types.h"
#include "view/effects/particle_prefab_loader.h"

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
  // The timer goes on the spawned instance, not on the prototype, so its expiry shows up as the
  // pool no longer counting this instance as spawned.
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
  // 30 steps of 0.02 s make 0.6 s, just past the 0.5 s lifetime the script asked for.
  for (int i = 0; i < 30; ++i) engine::Engine::Get().Step(0.02f);
  EXPECT_FALSE(pool.IsSpawned(instance));
  // The script sets recycled only inside the callback, so a matching name shows that it ran and
  // was handed the instance's own object.
  EXPECT_EQ(Eval<std::string>(lua, "recycled"), instance->GetSceneObject()->Name());

  // nil clears the callback.
  lua.DoString("function clear(ad) ad.onDestroyCallback = nil; ad.lifetime = 2 end");
  lua.GetFunction("clear").Call(other);
  EXPECT_FALSE(other->onDestroyCallback);
  EXPECT_FLOAT_EQ(other->lifetime, 2);
}

TEST(EffectsLuaTest, ScriptsLoadPooledEffectsAndGiveThemBack) {
  engine::LuaState lua;
  engine::BindEngine(lua);
  Brimwick::BindResources(lua);
  BindEffects(lua);
  RegisterEffectsTypes();
  engine::SceneObject* glow = engine::SceneObject::CreatePrototype("glow");
  glow->AddComponent<engine::MeshRenderer>()->sortingOrder = 1;
  // With the template in the pool, "Effect/glow" resolves by its last part and needs no asset
  // bundle.
  ParticlePrefabLoader::cache()->ParticlePool()->SpawnPrefabPool(glow);
  lua.DoString(R"(
    function load(parent)
      local pool = ParticlePrefabLoader.cache.ParticlePool
      samePool = pool == ParticlePrefabLoader.cache.ParticlePool
      fx = ParticlePrefabLoader.LoadParticlePrefabDynamical("Effect/glow", parent, false, 7)
      holder = fx:GetComponent('ParticlePrefabLoader')
      sameHolder = holder == fx:GetComponent('ParticlePrefabLoader')
      plain = ParticlePrefabLoader.LoadParticlePrefabDynamical("Effect/glow", parent)
      scene = ParticlePrefabLoader.LoadSceneParticleDynamical("Effect/glow", nil)
      ParticlePrefabLoader.SetParticleScale(scene.transform, 2)
      ParticlePrefabLoader.SetParticleLayer(scene.transform, "UI")
      missing = ParticlePrefabLoader.LoadSceneParticleDynamical("Effect/absent", nil) == nil
      own = ParticleCache.New()
      own:OnInit()
      ownPool = own.ParticlePool ~= nil
      own:Destroy()
    end
    function back() ParticlePrefabLoader.ClearParticlePrefab(fx) end)");
  engine::SceneObject* parent = engine::SceneObject::Create("stage");
  lua.GetFunction("load").Call(parent->GetTransform());
  EXPECT_TRUE(Eval<bool>(lua, "samePool and sameHolder and missing and ownPool"));
  auto* fx = Eval<engine::SceneObject*>(lua, "fx");
  ASSERT_NE(fx, nullptr);
  // The holder applies its order after a short wait; 6 steps of 0.05 s give 0.3 s, enough for the
  // 7 passed by the script to replace the template's 1.
  for (int i = 0; i < 6; ++i) engine::Engine::Get().Step(0.05f);
  EXPECT_EQ(fx->GetComponent<engine::Renderer>()->sortingOrder, 7);
  auto* scene = Eval<engine::SceneObject*>(lua, "scene");
  EXPECT_EQ(scene->GetTransform()->LocalScale(), engine::Vector3(2, 2, 2));
  EXPECT_EQ(scene->Layer(), 5);
  lua.GetFunction("back").Call();
  EXPECT_FALSE(ParticlePrefabLoader::cache()->ParticlePool()->IsSpawned(fx->GetTransform()));
  // Giving the effect back also undoes the sorting: 7 returns to the template's 1.
  EXPECT_EQ(fx->GetComponent<engine::Renderer>()->sortingOrder, 1);
}

}  // namespace
