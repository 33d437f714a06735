/*
 * Owns the single pool object that scripts spawn from. The accessor creates and initialises it on
 * demand, and an engine reset drops it, so the next access starts afresh. A load by name gets its
 * template from the resource facade, which tries this pool before the bundle, and then spawns an
 * instance of it.
 */
#include "resources/pool_cache/lua_cache_pool.h"

#include "engine/core/engine.h"
#include "resources/resource_manager.h"

namespace {

std::unique_ptr<LuaCachePool>& Instance() {
  static std::unique_ptr<LuaCachePool> instance;
  // The pool's objects go with an engine reset, so the instance goes too.
  static const bool registered = [] {
    // The static initialiser runs once, so repeated calls of the accessor add no further
    // listeners.
    engine::Engine::AddResetListener([] { instance.reset(); });
    return true;
  }();
  (void)registered;
  return instance;
}

}  // namespace

LuaCachePool* LuaCachePool::cache() {
  std::unique_ptr<LuaCachePool>& instance = Instance();
  if (!instance) {
    // Stored before OnInit runs, so the accessor would already find this instance if it were
    // called from there.
    instance = std::make_unique<LuaCachePool>();
    instance->OnInit();
  }
  return instance.get();
}

void LuaCachePool::OnInit() {
  CacheControl::OnInit();
  luaPool = std::make_unique<Quillmore::PoolCache::CachePoolAsync>("LuaObject", nullptr, 100, true,
                                                                   engine::SpawnType::OutOfScreen);
}

void LuaCachePool::Destroy() {
  CacheControl::Destroy();
  // The wrapper object stays, so LuaPool() is still usable afterwards.
  if (luaPool) luaPool->Destroy(false);
}

void LuaCachePool::DestroyFromLua(engine::SceneObject* go) {
  if (!go) return;
  if (luaPool && luaPool->IsSpawned(go->GetTransform()))
    luaPool->Despawn(go->GetTransform());
  else
    engine::Destroy(go);
}

engine::SceneObject* LuaCachePool::LoadPrefabDynamical(const std::string& assetName,
                                                       engine::Transform* parent) {
  Quillmore::PoolCache::CachePoolAsync* pool = cache()->LuaPool();
  // Spawning registers a bundle template under its object name. A later load finds it in the pool
  // when that name equals the last segment of the asset name.
  engine::SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadCachePrefabBundle(pool, assetName);
  if (!prefab) return nullptr;
  engine::Transform* instance = pool->Spawn(prefab, parent);
  if (!instance) return nullptr;
  instance->SetLocalPosition(engine::Vector3(1, 1, 1));
  return instance->GetSceneObject();
}
