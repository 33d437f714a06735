/*
 * Wraps an engine spawn pool that is held by handle and made lazily from the stored settings.
 * Calls that look up templates or spawn go through MainPool, which makes the pool when it is
 * missing. Calls that take instances back read the handle directly, so they do not create a pool
 * only to find it empty. A spawn first secures the sub-pool for the template's name, then asks the
 * spawn pool for an instance.
 */
#include "resources/pool_cache/cache_pool_async.h"

#include <memory>
#include <utility>

#include "engine/log/log.h"

namespace Quillmore::PoolCache {

CachePoolAsync::CachePoolAsync(std::string poolName) : poolName(std::move(poolName)) {}

// The type of the second argument picks the constructor: true sets the keep flag, while 1 sets the
// limit count.
CachePoolAsync::CachePoolAsync(std::string poolName, bool isDontDestroy)
    : poolName(std::move(poolName)), isDontDestroy(isDontDestroy) {}

CachePoolAsync::CachePoolAsync(std::string poolName, int limitCount)
    : limitCount(limitCount), poolName(std::move(poolName)) {}

CachePoolAsync::CachePoolAsync(std::string poolName, engine::SceneObject* owner, int limitCount,
                               bool isDontDestroy)
    : limitCount(limitCount), poolName(std::move(poolName)), isDontDestroy(isDontDestroy), owner(owner) {}

CachePoolAsync::CachePoolAsync(std::string poolName, engine::SceneObject* owner, int limitCount,
                               bool isDontDestroy, engine::SpawnType spawnType)
    : limitCount(limitCount),
      poolName(std::move(poolName)),
      isDontDestroy(isDontDestroy),
      spawnType(spawnType),
      owner(owner) {}

engine::SpawnPool* CachePoolAsync::MainPool() {
  if (engine::SpawnPool* existing = pool.Get()) return existing;
  engine::SpawnPool* made;
  // A destroyed owner reads as none too, so a pool remade after its owner has gone is placed at
  // the root.
  if (engine::SceneObject* parent = owner.Get()) {
    made = engine::SpawnPools::Create(poolName, parent);
    made->Group()->SetLocalPosition({1.0f, 1.0f, 1.0f});
  } else {
    made = engine::SpawnPools::Create(poolName);
    made->Group()->SetLocalPosition({10000.0f, 10000.0f, 10000.0f});
  }
  made->SetKeepAcrossLoads(isDontDestroy);
  pool = made;
  return made;
}

void CachePoolAsync::DebugLog(bool value) {
  MainPool()->logMessages = value;
}

engine::SceneObject* CachePoolAsync::GetCachePrefab(const std::string& prefabName) {
  engine::TemplatePool* sub = GetPrefabPool(prefabName);
  return sub ? sub->TemplateObject() : nullptr;
}

engine::TemplatePool* CachePoolAsync::GetPrefabPool(const std::string& prefabName) {
  return MainPool()->GetTemplatePool(prefabName);
}

engine::TemplatePool* CachePoolAsync::SpawnPrefabPool(engine::SceneObject* prefab) {
  if (!prefab) {
    engine::Log::Error("CachePoolAsync {}: no template to make a sub-pool for", poolName);
    return nullptr;
  }
  engine::SpawnPool* main = MainPool();
  // The lookup goes by name before anything is built, so an existing sub-pool keeps the settings
  // it was made with.
  if (engine::TemplatePool* existing = main->GetTemplatePool(prefab->Name())) return existing;
  auto sub = std::make_unique<engine::TemplatePool>(prefab->GetTransform());
  sub->limitFifo = false;
  sub->limitInstances = false;
  sub->limitAmount = limitCount;
  sub->spawnType = spawnType;
  return main->CreateTemplatePool(std::move(sub));
}

engine::Transform* CachePoolAsync::Spawn(engine::SceneObject* prefab, engine::Transform* parent) {
  engine::TemplatePool* sub = SpawnPrefabPool(prefab);
  if (!sub) return nullptr;
  // The sub-pool's own template; the given one only when that has been destroyed.
  engine::Transform* templateTransform = sub->TemplateTransform();
  // When two templates share a name, the one registered first is spawned, whichever was passed in.
  return MainPool()->Spawn(templateTransform ? templateTransform : prefab->GetTransform(), parent);
}

void CachePoolAsync::Despawn(engine::Transform* instance) {
  if (engine::SpawnPool* p = pool.Get()) p->Despawn(instance, p->Group());
}

void CachePoolAsync::Despawn(engine::Transform* instance, float seconds) {
  if (engine::SpawnPool* p = pool.Get()) p->Despawn(instance, seconds, p->Group());
}

bool CachePoolAsync::IsSpawned(engine::Transform* instance) const {
  engine::SpawnPool* p = pool.Get();
  return p && p->IsSpawned(instance);
}

void CachePoolAsync::Recycle() {
  if (engine::SpawnPool* p = pool.Get()) p->DespawnAll(p->Group());
}

void CachePoolAsync::Destroy(bool destroyGo) {
  // The registry is asked only while the handle is live, so a repeated call cannot take down
  // another pool registered since under the same name.
  if (pool) engine::SpawnPools::Destroy(poolName, destroyGo);
  pool.Reset();
}

}  // namespace Quillmore::PoolCache
