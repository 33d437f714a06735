/*
 * Exposes the effect timer, the particle cache and the particle loaders to scripts through thin
 * lambdas and member pointers. Script functions become C++ callbacks on their way into
 * AutoDestroy, so the component handles them like callbacks set from C++.
 */
#include "view/effects/effects_lua.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/lua/lua_state.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "view/effects/effect_lifetime.h"
#include "view/effects/particle_prefab_loader.h"

namespace {

using Callback = AutoDestroy::DestroyCallback;

// A script function (nil for none) as the callback; a released function makes it do nothing.
Callback FromScript(const engine::LuaFunction& f) {
  // Nil has to give an empty callback, not one that does nothing, because AutoDestroy::OnDisable
  // tests for emptiness before it calls.
  return f ? f.ToDelegate<void(engine::SceneObject*)>() : Callback();
}

}  // namespace

void BindEffects(engine::LuaState& lua) {
  using Quillmore::PoolCache::CachePoolAsync;
  // The property setters only store. Writing lifetime starts no timer until the component is next
  // enabled, whereas InvokeAutoDestroy starts one at once. Writing onDestroyCallback replaces the
  // earlier callback without calling it, and a pool set through cachePool is used when the timer
  // ends, so it may be set after the timer has started.
  engine::LuaClass<AutoDestroy>(lua)
      .Method("InvokeAutoDestroy",
              [](AutoDestroy& a, float lifeTime, engine::LuaFunction f) {
                a.InvokeAutoDestroy(lifeTime, FromScript(f));
              })
      .Method("Action", [](AutoDestroy& a, engine::LuaFunction f) { return a.Action(f); })
      .Property(
          "lifetime", [](const AutoDestroy& a) { return a.lifetime; },
          [](AutoDestroy& a, float v) { a.lifetime = v; })
      .Property(
          "onDestroyCallback", [](const AutoDestroy& a) { return a.onDestroyCallback; },
          [](AutoDestroy& a, engine::LuaFunction f) { a.onDestroyCallback = FromScript(f); })
      .Property(
          "cachePool", [](const AutoDestroy& a) { return a.cachePool; },
          [](AutoDestroy& a, CachePoolAsync* pool) { a.cachePool = pool; });

  // A cache that scripts make belongs to them; the shared one belongs to the run.
  engine::LuaClass<ParticleCache>(lua)
      .Static("New", [] { return std::make_shared<ParticleCache>(); })
      .Method("OnInit", &ParticleCache::OnInit)
      .Method("Destroy", &ParticleCache::Destroy)
      .Property("ParticlePool", [](const ParticleCache& c) { return c.ParticlePool(); });

  using engine::SceneObject;
  using engine::Transform;
  using Loader = ParticlePrefabLoader;
  // LoadParticlePrefabDynamical is bound once for each argument count, since a bound function
  // pointer would carry no default arguments. Each lambda passes on just what the script gave and
  // leaves the rest to the C++ declaration.
  engine::LuaClass<ParticlePrefabLoader>(lua)
      .StaticProperty("cache", [] { return Loader::cache(); })
      .Static("LoadParticlePrefabDynamical",
              [](const std::string& name, Transform* parent) {
                return Loader::LoadParticlePrefabDynamical(name, parent);
              })
      .Static("LoadParticlePrefabDynamical",
              [](const std::string& name, Transform* parent, bool customOrder) {
                return Loader::LoadParticlePrefabDynamical(name, parent, customOrder);
              })
      .Static("LoadParticlePrefabDynamical",
              [](const std::string& name, Transform* parent, bool customOrder, std::int32_t userOrder) {
                return Loader::LoadParticlePrefabDynamical(name, parent, customOrder, userOrder);
              })
      .Static("LoadSceneParticleDynamical", &Loader::LoadSceneParticleDynamical)
      .Static("ClearParticlePrefab", &Loader::ClearParticlePrefab)
      .Static("LoadParticlePrefabStatic", &Loader::LoadParticlePrefabStatic)
      .Static("SetParticleLayer", &Loader::SetParticleLayer)
      .Static("SetParticleScale", &Loader::SetParticleScale);
}
