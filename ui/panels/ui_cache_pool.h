#pragma once
// UICachePool: one pool, for the whole run, of pre-made UI objects by name, filled by the one pool
// component of a template; UICachePrefab: a placeholder that borrows one of them while it lives and gives
// it back each time it is disabled. Nothing else in the system calls them. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

class UICachePool : public engine::Component {
  ZR5_TYPE(UICachePool, engine::Component, "UICachePool")

 public:
  // Not used by any operation.
  static constexpr int INIT_SIZE = 5;
  // The built-in templates of the two names (under "Prefab/UICache/").
  static constexpr const char* TemplateFolder = "Prefab/UICache/";

  // The pool component that registered last; none before.
  static inline engine::Handle<UICachePool> instance;

  // A free object of that name (first in, first out; not moved or activated), else a new copy of its
  // template, or none when the name has no pool.
  static engine::SceneObject* Spawn(const std::string& prefabName);
  // Gives `go` back to the name's pool. A name without a pool logs "回收了不该放在UI对象池的对象:" and the
  // name; an object already free is logged and not listed twice.
  static void Recycle(const std::string& prefabName, engine::SceneObject* go);
  // How many objects the name's pool holds free; -1 without a pool.
  static int FreeCount(const std::string& prefabName);

 protected:
  // Registers "Bg" (with two free copies) and "FakeItem" (without a free list); a name another pool
  // component registered already is skipped with a log line.
  void OnCreate() override;

 private:
  static std::map<std::string, std::vector<engine::Handle<engine::SceneObject>>>& _pools();
  static std::map<std::string, engine::Handle<engine::SceneObject>>& _poolItem();
};

class UICachePrefab : public engine::Component {
  ZR5_TYPE(UICachePrefab, engine::Component, "UICachePrefab")

 public:
  static void Describe(engine::TypeBuilder<UICachePrefab>& t) {
    t.Field("prefabName", &UICachePrefab::prefabName);
  }

  std::string prefabName;
  // The borrowed object, under the placeholder; none when the pool had none.
  engine::Handle<engine::SceneObject> cachePrefab;

 protected:
  void OnCreate() override;
  // Gives the object back (it stays under the placeholder); nothing without one.
  void OnDisable() override;
};
