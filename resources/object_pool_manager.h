#pragma once
// ObjectPoolManager: the framework's pools, side by side: typed pools of plain objects (ObjectPool<T>),
// one per element type and keyed by the type's short name, and named pools of scene objects
// (GameObjectPool), each made from one template and filled when made. A component singleton; main
// thread only.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/services/singleton.h"

namespace Brimwick {

// Taking from an empty typed pool. The caller handles it (the panel manager makes a new record).
class EmptyStackError : public engine::Error {
 public:
  EmptyStackError() : engine::Error("Stack empty.") {}
};

namespace detail {
// The type's name without its namespaces: "PanelData" for Brimwick::PanelData.
std::string ShortTypeName(const std::type_info& type);
}  // namespace detail

class IObjectPool {
 public:
  virtual ~IObjectPool() = default;
};

// A stack of parked elements with optional hooks on taking and returning. It never makes elements.
template <typename T>
class ObjectPool : public IObjectPool {
 public:
  using Action = std::function<void(const std::shared_ptr<T>&)>;

  // Either hook may be none.
  ObjectPool(Action actionOnGet, Action actionOnRelease)
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  // Set by the pool's user; 0 at creation and never changed by the pool.
  int countAll = 0;
  int countActive() const { return countAll - countInactive(); }
  int countInactive() const { return static_cast<int>(m_Stack.size()); }

  // The element last parked, after the take hook. Throws EmptyStackError, without calling the hook, when
  // nothing is parked.
  std::shared_ptr<T> Get() {
    if (m_Stack.empty()) throw EmptyStackError();
    std::shared_ptr<T> element = std::move(m_Stack.back());
    m_Stack.pop_back();
    if (m_ActionOnGet) m_ActionOnGet(element);
    return element;
  }

  // Calls the release hook and parks the element. Releasing an element that is already parked (wherever
  // it stands in the stack) is logged as an error and changes nothing, so two takes never hand out one
  // element twice; none is refused.
  void Release(std::shared_ptr<T> element) {
    if (!element) {
      engine::Log::Error("ObjectPool<{}>: cannot release none", detail::ShortTypeName(typeid(T)));
      return;
    }
    if (std::find(m_Stack.begin(), m_Stack.end(), element) != m_Stack.end()) {
      engine::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
      return;
    }
    if (m_ActionOnRelease) m_ActionOnRelease(element);
    m_Stack.push_back(std::move(element));
  }

 private:
  std::vector<std::shared_ptr<T>> m_Stack;
  Action m_ActionOnGet;
  Action m_ActionOnRelease;
};

// A fixed set of copies of one template, parked inactive under a root. It never grows.
class GameObjectPool {
 public:
  // Parks `initCount` copies of the template under `pool`.
  GameObjectPool(std::string poolName, engine::SceneObject* poolObjectPrefab, int initCount, int maxSize,
                 engine::Transform* pool);

  // Recorded, not used.
  int maxSize = 0;
  // The initial count.
  int poolSize = 0;
  std::string poolName;
  engine::Handle<engine::Transform> poolRoot;
  engine::Handle<engine::SceneObject> poolObjectPrefab;

  // A parked object, activated; none with a warning when none is parked.
  engine::SceneObject* NextAvailableObject();
  // Parks `po` when `pool` is this pool's name; otherwise logs an error and leaves `po` alone.
  void ReturnObjectToPool(const std::string& pool, engine::SceneObject* po);
  int AvailableCount() const;

 private:
  // Deactivates the object and hangs it under the root without keeping its world pose.
  void AddObjectToPool(engine::SceneObject* po);

  std::vector<engine::Handle<engine::SceneObject>> availableObjStack;
};

// A pool's settings as a record; nothing in the system makes one.
struct PoolInfo {
  std::string poolName;
  engine::Handle<engine::SceneObject> prefab;
  int poolSize = 0;
  bool fixedSize = false;
};

class ObjectPoolManager : public Quillmore::Singleton<ObjectPoolManager> {
  ZR5_TYPE(ObjectPoolManager, Quillmore::Singleton<ObjectPoolManager>, "Brimwick.ObjectPoolManager")

 public:
  // ---- Typed pools ----

  // A new pool of T under T's short type name, replacing any pool stored under that name.
  template <typename T>
  std::shared_ptr<ObjectPool<T>> CreatePool(typename ObjectPool<T>::Action actionOnGet,
                                            typename ObjectPool<T>::Action actionOnRelease) {
    auto pool = std::make_shared<ObjectPool<T>>(std::move(actionOnGet), std::move(actionOnRelease));
    m_ObjectPools[detail::ShortTypeName(typeid(T))] = pool;
    return pool;
  }
  // The pool stored under T's short name when it is a pool of T; none otherwise.
  template <typename T>
  std::shared_ptr<ObjectPool<T>> GetPool() const {
    auto it = m_ObjectPools.find(detail::ShortTypeName(typeid(T)));
    return it == m_ObjectPools.end() ? nullptr : std::dynamic_pointer_cast<ObjectPool<T>>(it->second);
  }
  // None without a pool of T; otherwise the pool's Get (which throws EmptyStackError when it is empty).
  template <typename T>
  std::shared_ptr<T> Get() {
    auto pool = GetPool<T>();
    return pool ? pool->Get() : nullptr;
  }
  // Nothing without a pool of T; otherwise the pool's Release.
  template <typename T>
  void Release(std::shared_ptr<T> obj) {
    if (auto pool = GetPool<T>()) pool->Release(std::move(obj));
  }

  // ---- Scene-object pools ----

  // The parent of every scene-object pool's parked objects: made on first use as "ObjectPool", a child of
  // the manager's object at local position 0 and scale 1.
  engine::Transform* PoolRootObject();
  // A pool of `initSize` copies of the template under PoolRootObject, stored under `poolName` (replacing
  // any pool stored under that name).
  std::shared_ptr<GameObjectPool> CreatePool(const std::string& poolName, int initSize, int maxSize,
                                             engine::SceneObject* prefab);
  std::shared_ptr<GameObjectPool> GetPool(const std::string& poolName) const;
  // The pool's next parked object; none, with an error, for an unknown name and, with a warning, when the
  // pool has nothing parked.
  engine::SceneObject* Get(const std::string& poolName);
  // Parks the object in the pool of that name; a warning for an unknown name.
  void Release(const std::string& poolName, engine::SceneObject* go);

 private:
  engine::Handle<engine::Transform> m_PoolRootObject;
  std::map<std::string, std::shared_ptr<IObjectPool>> m_ObjectPools;
  std::map<std::string, std::shared_ptr<GameObjectPool>> m_GameObjectPools;
};

}  // namespace Brimwick
