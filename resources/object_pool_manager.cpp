/*
 * Implements the named scene-object pools and the type-name helper that gives typed pools their
 * keys. The manager finds a pool by name and passes the request on; the pool keeps its parked
 * objects as handles in a stack, so the last one parked is the first taken. Copies are made only
 * in the pool's constructor, so callers must be ready for none when the stack runs out.
 */
#include "resources/object_pool_manager.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Brimwick {

namespace detail {

// Demangles the name and cuts its outer qualifiers. "Brimwick::ObjectPool<Brimwick::PanelData>"
// gives "ObjectPool<Brimwick::PanelData>": start becomes 10 at the first "::", and the second is
// skipped because depth is 1 there.
std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  // If demangling fails, the raw mangled name is used.
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // The qualifiers end at the last "::" outside template arguments.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name.compare(i, 2, "::") == 0) start = i + 2;
  }
  return name.substr(start);
}

}  // namespace detail

// ---- GameObjectPool ----

GameObjectPool::GameObjectPool(std::string poolName, engine::SceneObject* poolObjectPrefab, int initCount,
                               int maxSize, engine::Transform* pool)
    : maxSize(maxSize),
      poolSize(initCount),
      poolName(std::move(poolName)),
      poolRoot(pool),
      poolObjectPrefab(poolObjectPrefab) {
  if (!poolObjectPrefab) {
    // Written with this-> because the plain name is the constructor's parameter, which has already
    // been moved from.
    if (initCount > 0) engine::Log::Error("GameObjectPool {}: no template to copy", this->poolName);
    return;
  }
  for (int i = 0; i < initCount; ++i) AddObjectToPool(engine::Instantiate(*poolObjectPrefab));
}

void GameObjectPool::AddObjectToPool(engine::SceneObject* po) {
  po->SetActive(false);
  availableObjStack.emplace_back(po);
  po->GetTransform()->SetParent(poolRoot.Get(), false);
}

engine::SceneObject* GameObjectPool::NextAvailableObject() {
  // Objects destroyed while parked (with their root, say) are gone for good.
  std::erase_if(availableObjStack, [](const engine::Handle<engine::SceneObject>& h) { return !h; });
  if (availableObjStack.empty()) {
    engine::Log::Warning("No object available & cannot grow pool: {}", poolName);
    return nullptr;
  }
  // The object stays parented under the pool root; a caller that wants it elsewhere must move it.
  engine::SceneObject* po = availableObjStack.back().Get();
  availableObjStack.pop_back();
  po->SetActive(true);
  return po;
}

void GameObjectPool::ReturnObjectToPool(const std::string& pool, engine::SceneObject* po) {
  if (pool != poolName) {
    engine::Log::Error("Trying to add object to incorrect pool {} ", poolName);
    return;
  }
  if (po) AddObjectToPool(po);
}

int GameObjectPool::AvailableCount() const {
  int count = 0;
  // Destroyed objects are skipped but not removed, as the method is const; NextAvailableObject
  // drops them.
  for (const auto& h : availableObjStack)
    if (h) ++count;
  return count;
}

// ---- ObjectPoolManager ----

engine::Transform* ObjectPoolManager::PoolRootObject() {
  // The handle also tests false once the root has been destroyed, so a new root is then made.
  if (!m_PoolRootObject) {
    engine::SceneObject* root = engine::SceneObject::Create("ObjectPool", GetTransform());
    root->GetTransform()->SetLocalScale(engine::Vector3::One);
    root->GetTransform()->SetLocalPosition(engine::Vector3::Zero);
    m_PoolRootObject = root->GetTransform();
  }
  return m_PoolRootObject.Get();
}

std::shared_ptr<GameObjectPool> ObjectPoolManager::CreatePool(const std::string& poolName, int initSize,
                                                              int maxSize, engine::SceneObject* prefab) {
  auto pool = std::make_shared<GameObjectPool>(poolName, prefab, initSize, maxSize, PoolRootObject());
  // A replaced pool lives on for whoever still holds its shared pointer, but lookups by name reach
  // the new one.
  m_GameObjectPools[poolName] = pool;
  return pool;
}

std::shared_ptr<GameObjectPool> ObjectPoolManager::GetPool(const std::string& poolName) const {
  auto it = m_GameObjectPools.find(poolName);
  return it == m_GameObjectPools.end() ? nullptr : it->second;
}

engine::SceneObject* ObjectPoolManager::Get(const std::string& poolName) {
  auto pool = GetPool(poolName);
  if (!pool) {
    engine::Log::Error("Invalid pool name specified: {}", poolName);
    return nullptr;
  }
  engine::SceneObject* result = pool->NextAvailableObject();
  // An empty pool logs twice: once in NextAvailableObject and once here.
  if (!result)
    engine::Log::Warning("No object available in pool. Consider setting fixedSize to false.: {}", poolName);
  return result;
}

void ObjectPoolManager::Release(const std::string& poolName, engine::SceneObject* go) {
  auto pool = GetPool(poolName);
  if (!pool) {
    engine::Log::Warning("No pool available with name: {}", poolName);
    return;
  }
  // The name check inside passes for pools made by CreatePool, which stores each under its own
  // name; a null object is ignored without a log.
  pool->ReturnObjectToPool(poolName, go);
}

}  // namespace Brimwick
