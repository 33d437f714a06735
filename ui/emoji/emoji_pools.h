#pragma once
// The inline sprite text's pools: a generic object pool, pools of lists and queues, and the pool of the
// renderers' mesh records (UnitMeshInfo). Objects are handed out as shared pointers and come back through
// Release; a pool never shrinks. The static pools live for the run (an engine reset empties them). Main
// thread only, unlocked.

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "ui/emoji/unit_mesh_info.h"

namespace Glimmet {

template <typename T>
class ObjectPool {
 public:
  using Action = std::function<void(T&)>;

  explicit ObjectPool(Action actionOnGet = nullptr, Action actionOnRelease = nullptr)
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  // A free object, or a new one; then the get callback.
  std::shared_ptr<T> Get() {
    std::shared_ptr<T> element;
    if (m_Stack.empty()) {
      element = std::make_shared<T>();
      ++countAll;
    } else {
      element = std::move(m_Stack.back());
      m_Stack.pop_back();
    }
    if (m_ActionOnGet) m_ActionOnGet(*element);
    return element;
  }

  // The release callback, then back on the free stack. An element that is free already is not pushed a
  // second time (two later Gets would hand out one object twice): that logs an error.
  void Release(const std::shared_ptr<T>& element) {
    if (!element) return;
    if (std::find(m_Stack.begin(), m_Stack.end(), element) != m_Stack.end()) {
      engine::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
      return;
    }
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(element);
  }

  // Forgets every free object and the count (an engine reset).
  void Reset() {
    m_Stack.clear();
    countAll = 0;
  }

  int countInactive() const { return static_cast<int>(m_Stack.size()); }
  int countActive() const { return countAll - countInactive(); }

  // Objects ever created.
  int countAll = 0;

 private:
  std::vector<std::shared_ptr<T>> m_Stack;
  Action m_ActionOnGet;
  Action m_ActionOnRelease;
};

namespace detail {

// A static pool that an engine reset empties.
template <typename T>
ObjectPool<T>& ResetWithTheEngine(ObjectPool<T>& pool) {
  static const bool registered = (engine::Engine::AddResetListener([&pool] { pool.Reset(); }), true);
  (void)registered;
  return pool;
}

}  // namespace detail

// Pooled lists, handed out empty.
template <typename T>
class ListPool {
 public:
  ListPool() = delete;
  // A list from the pool, without storage (`size` is not used).
  static std::shared_ptr<std::vector<T>> Get(int size = 0) {
    (void)size;
    std::shared_ptr<std::vector<T>> list = Pool().Get();
    list->clear();
    list->shrink_to_fit();
    return list;
  }
  static void Release(const std::shared_ptr<std::vector<T>>& toRelease) { Pool().Release(toRelease); }
  static ObjectPool<std::vector<T>>& Pool() {
    static ObjectPool<std::vector<T>> pool(nullptr, [](std::vector<T>& l) { l.clear(); });
    return detail::ResetWithTheEngine(pool);
  }
};

// Pooled queues, handed out empty.
template <typename T>
class QueuePool {
 public:
  QueuePool() = delete;
  static std::shared_ptr<std::deque<T>> Get() { return Pool().Get(); }
  static void Release(const std::shared_ptr<std::deque<T>>& toRelease) { Pool().Release(toRelease); }
  static ObjectPool<std::deque<T>>& Pool() {
    static ObjectPool<std::deque<T>> pool(nullptr, [](std::deque<T>& q) { q.clear(); });
    return detail::ResetWithTheEngine(pool);
  }
};

// Pooled mesh records, handed out cleared.
class UnitMeshInfoPool {
 public:
  UnitMeshInfoPool() = delete;
  static std::shared_ptr<UnitMeshInfo> Get() { return Pool().Get(); }
  static void Release(const std::shared_ptr<UnitMeshInfo>& toRelease) { Pool().Release(toRelease); }
  static ObjectPool<UnitMeshInfo>& Pool() {
    static ObjectPool<UnitMeshInfo> pool(nullptr, [](UnitMeshInfo& m) { m.Clear(); });
    return detail::ResetWithTheEngine(pool);
  }
};

}  // namespace Glimmet
