/*
 * Keeps spare UI objects by template name so they can be reused rather than instantiated each
 * time. UICachePool loads the templates and seeds the "Bg" list when it is created; UICachePrefab
 * takes an object on creation, parents it to itself and hands it back when disabled. The lists and
 * templates are static, shared by every instance, so a pool must be created before the first
 * Spawn, which otherwise returns null.
 */
#include "ui/panels/ui_cache_pool.h"

#include <algorithm>

#include "engine/asset/builtin_resources.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"

// The pool lasts one run: an engine reset empties both maps.
std::map<std::string, std::vector<engine::Handle<engine::SceneObject>>>& UICachePool::_pools() {
  static std::map<std::string, std::vector<engine::Handle<engine::SceneObject>>> pools;
  // The comma expression registers the listener once, on the first call, however often the map is
  // fetched.
  static const bool hooked = (engine::Engine::AddResetListener([] { pools.clear(); }), true);
  (void)hooked;
  return pools;
}

std::map<std::string, engine::Handle<engine::SceneObject>>& UICachePool::_poolItem() {
  static std::map<std::string, engine::Handle<engine::SceneObject>> items;
  static const bool hooked = (engine::Engine::AddResetListener([] { items.clear(); }), true);
  (void)hooked;
  return items;
}

void UICachePool::OnCreate() {
  instance = this;
  for (const char* name : {"Bg", "FakeItem"}) {
    if (_poolItem().contains(name)) {
      engine::Log::Error("UICachePool: {} is registered already; skipped", name);
      continue;
    }
    _poolItem()[name] = engine::BuiltinResources::LoadTemplate(std::string(TemplateFolder) + name);
  }
  // The map outlives the component, so a second pool in the same run keeps the existing list
  // instead of replacing it.
  if (_pools().contains("Bg")) return;
  std::vector<engine::Handle<engine::SceneObject>> free;
  if (engine::SceneObject* bg = _poolItem()["Bg"].Get()) {
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* copy = engine::Instantiate(*bg);
      copy->GetTransform()->SetParent(GetSceneObject()->GetTransform(), true);
      free.emplace_back(copy);
    }
  }
  _pools()["Bg"] = std::move(free);
}

engine::SceneObject* UICachePool::Spawn(const std::string& prefabName) {
  auto it = _pools().find(prefabName);
  if (it == _pools().end()) return nullptr;
  auto& free = it->second;
  // An empty list is no limit: with two seeded copies, a third Spawn instantiates another, and
  // recycling all three leaves three free.
  if (free.empty()) {
    engine::SceneObject* prefab = _poolItem()[prefabName].Get();
    return prefab ? engine::Instantiate(*prefab) : nullptr;
  }
  engine::Handle<engine::SceneObject> first = free.front();
  free.erase(free.begin());
  return first.Get();
}

void UICachePool::Recycle(const std::string& prefabName, engine::SceneObject* go) {
  auto it = _pools().find(prefabName);
  if (it == _pools().end()) {
    engine::Log::Error("回收了不该放在UI对象池的对象:{}", prefabName);
    return;
  }
  auto& free = it->second;
  // An object listed twice would be handed to two Spawn callers.
  if (go && std::find(free.begin(), free.end(), go) != free.end()) {
    engine::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
    return;
  }
  free.emplace_back(go);
}

int UICachePool::FreeCount(const std::string& prefabName) {
  auto it = _pools().find(prefabName);
  // -1 means the name has no list; 0 means its list is used up.
  return it == _pools().end() ? -1 : static_cast<int>(it->second.size());
}

void UICachePrefab::OnCreate() {
  cachePrefab = UICachePool::Spawn(prefabName);
  if (cachePrefab) cachePrefab->GetTransform()->SetParent(GetSceneObject()->GetTransform(), true);
}

void UICachePrefab::OnDisable() {
  if (cachePrefab) UICachePool::Recycle(prefabName, cachePrefab.Get());
}
