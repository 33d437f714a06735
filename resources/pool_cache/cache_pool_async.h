#pragma once
// CachePoolAsync: one named pool of scene-object instances with one sub-pool per object template, over
// the engine's spawn pools. The spawn pool is made on first use; a constructor only stores the settings.

#include <concepts>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/pool/spawn_pool.h"

namespace Quillmore::PoolCache {

class CachePoolAsync {
 public:
  // Defaults: limit count 100, kept across scene loads, no owner, instances deactivated when parked.
  explicit CachePoolAsync(std::string poolName);
  CachePoolAsync(std::string poolName, bool isDontDestroy);
  CachePoolAsync(std::string poolName, int limitCount);
  CachePoolAsync(std::string poolName, engine::SceneObject* owner, int limitCount, bool isDontDestroy);
  CachePoolAsync(std::string poolName, engine::SceneObject* owner, int limitCount, bool isDontDestroy,
                 engine::SpawnType spawnType);

  // The spawn pool, made when absent (also when its object has been destroyed, by a scene load say):
  // named poolName in the pool registry; without an owner at the root with its group at local position
  // (10000, 10000, 10000), with one as the owner's child at (1, 1, 1); kept across loads as isDontDestroy
  // says.
  engine::SpawnPool* MainPool();
  // Switches the pool's log messages (making the pool when absent).
  void DebugLog(bool value);

  // The template object, or the sub-pool, registered under that name; none when there is none. Both make
  // the pool when absent.
  engine::SceneObject* GetCachePrefab(const std::string& prefabName);
  engine::TemplatePool* GetPrefabPool(const std::string& prefabName);
  // The T component of the template held under that name, or none.
  template <typename T>
  T* GetCacheComponent(const std::string& prefabName) {
    engine::SceneObject* prefab = GetCachePrefab(prefabName);
    return prefab ? prefab->GetComponent<T>() : nullptr;
  }

  // The sub-pool of the template's name, made when absent with the limit count as its amount, instance
  // limiting and first-in-first-out limiting off (so nothing caps the instances) and this pool's spawn
  // type. A different template of the same name shares the existing sub-pool. None for a none template.
  engine::TemplatePool* SpawnPrefabPool(engine::SceneObject* prefab);
  // An active instance of the template's sub-pool under `parent` (none: at the root): a parked one when
  // there is one, else a new copy. None for a none template.
  engine::Transform* Spawn(engine::SceneObject* prefab, engine::Transform* parent);
  // The same for the object of a component (an audio source, a particle system): the instance's
  // component of the same kind, or none.
  template <typename C>
  requires std::derived_from<C, engine::Component> &&
      (!std::derived_from<C, engine::Transform>)C* Spawn(C* component, engine::Transform* parent) {
    if (!component) return nullptr;
    engine::Transform* instance = Spawn(component->GetSceneObject(), parent);
    return instance ? instance->GetSceneObject()->GetComponent<C>() : nullptr;
  }

  // Takes the instance back under the pool's group. Nothing happens while there is no pool; an object
  // the pool did not hand out is destroyed.
  void Despawn(engine::Transform* instance);
  // The same after `seconds` of scaled time.
  void Despawn(engine::Transform* instance, float seconds);
  template <typename C>
  requires std::derived_from<C, engine::Component> &&
      (!std::derived_from<C, engine::Transform>)void Despawn(C* component) {
    if (component) Despawn(component->GetTransform());
  }
  // False while there is no pool; otherwise whether the pool has the instance out.
  bool IsSpawned(engine::Transform* instance) const;
  // Takes back every instance handed out, under the pool's group; nothing while there is no pool.
  void Recycle();
  // Destroys the pool by its name in the registry (with its object and the parked instances when
  // destroyGo) and forgets it, so that the next use makes a new one. Nothing while there is no pool.
  void Destroy(bool destroyGo);

  const std::string& PoolName() const { return poolName; }

 private:
  engine::Handle<engine::SpawnPool> pool;
  int limitCount = 100;
  std::string poolName;
  bool isDontDestroy = true;
  engine::SpawnType spawnType = engine::SpawnType::Deactivate;
  engine::Handle<engine::SceneObject> owner;
};

}  // namespace Quillmore::PoolCache
