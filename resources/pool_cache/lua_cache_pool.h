#pragma once
// LuaCachePool: the pool of scene objects that scripts spawn from object templates in bundles, the pool
// "LuaObject". One instance for the run, listed with the cache manager from its first use until its first
// Destroy (the fight's scene-change clean-up); after that its pool is made anew at the next spawn. Main
// thread only.

#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_pool_async.h"

class LuaCachePool : public Quillmore::PoolCache::CacheControl {
  ZR5_TYPE(LuaCachePool, Quillmore::PoolCache::CacheControl, "LuaCachePool")

 public:
  // The instance, made and initialised (OnInit) on first use.
  static LuaCachePool* cache();

  // Registers with the cache manager, then makes the pool "LuaObject": no owner, 100 per template, kept
  // across scene loads, returned instances stay active and are parked out of every camera's view.
  void OnInit() override;
  // Unregisters, then destroys the pool keeping its group object.
  void Destroy() override;

  // None is ignored; an instance of the pool goes back to it; any other object is destroyed.
  void DestroyFromLua(engine::SceneObject* go);
  // An instance of the template `assetName` (the pool's template of that name, else the one loaded from its
  // bundle) under `parent`, at local position (1, 1, 1); none when there is no such template.
  static engine::SceneObject* LoadPrefabDynamical(const std::string& assetName, engine::Transform* parent);

  Quillmore::PoolCache::CachePoolAsync* LuaPool() const { return luaPool.get(); }

 private:
  std::unique_ptr<Quillmore::PoolCache::CachePoolAsync> luaPool;
};
