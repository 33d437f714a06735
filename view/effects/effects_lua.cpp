#include "view/effects/effects_lua.h"

#include "engine/core/scene_object.h"
#include "engine/lua/lua_state.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "view/effects/effect_lifetime.h"

namespace {

using Callback = AutoDestroy::DestroyCallback;

// A script function (nil for none) as the callback; a released function makes it do nothing.
Callback FromScript(const engine::LuaFunction& f) {
  return f ? f.ToDelegate<void(engine::SceneObject*)>() : Callback();
}

}  // namespace

void BindEffects(engine::LuaState& lua) {
  using Quillmore::PoolCache::CachePoolAsync;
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
}
