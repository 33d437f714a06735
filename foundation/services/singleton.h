#pragma once
// One instance per manager type. Singleton<T> is for managers that are components: the instance lives on
// the object "(singleton) <full type name>" under the persistent root "Global". ASingleton<T> is for plain
// objects. Callers reach both only through Instance(). An engine reset ends the run: the next Instance()
// of either kind makes a new instance.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace Quillmore {

template <typename T>
class Singleton : public engine::Component {
 public:
  // The instance, created on first use. None, with a warning, once any T component has been destroyed in
  // this run (an engine reset starts a new run); none, with an error, when asked for from T's own creation
  // (that would create a second one).
  static T* Instance();
  // Destroys the instance's object at the end of the frame; from then on Instance() yields none.
  static void DestroySelf();

  // No description of its own: a T's description names T and derives from the component's.
  static const engine::TypeInfo& StaticType() { return engine::Component::StaticType(); }

 protected:
  // The creation hook runs Init; a subclass that overrides it calls this one.
  void OnCreate() override { Init(); }
  virtual void Init() {}
  // Any T component's destruction ends T's singleton for the run.
  void OnDestroy() override {
    ResetWithTheEngine();
    applicationIsQuitting = true;
  }

 private:
  // An engine reset starts a new run: T may be created again.
  static void ResetWithTheEngine() {
    static const bool registered = (engine::Engine::AddResetListener([] {
                                      std::lock_guard lock(_lock);
                                      _instance = nullptr;
                                      applicationIsQuitting = false;
                                      creating = false;
                                    }),
                                    true);
    (void)registered;
  }

  static inline engine::Handle<T> _instance;
  static inline std::recursive_mutex _lock;
  static inline bool applicationIsQuitting = false;
  static inline bool creating = false;
};

template <typename T>
T* Singleton<T>::Instance() {
  ResetWithTheEngine();
  const std::string& typeName = T::StaticType().FullName();
  if (applicationIsQuitting) {
    engine::Log::Warning(
        "[Singleton] Instance '{}' already destroyed on application quit. Won't create again - returning "
        "null.",
        typeName);
    return nullptr;
  }
  std::lock_guard lock(_lock);
  if (!_instance) {
    if (creating) {
      engine::Log::Error(
          "[Singleton] {}: Instance asked for while the instance is being created; returning null.",
          typeName);
      return nullptr;
    }
    creating = true;
    engine::SceneObject* singleton = engine::SceneObject::Create("(singleton) " + typeName);
    T* component = singleton->AddComponent<T>();
    creating = false;
    _instance = component;
    engine::KeepAcrossLoads(singleton);
    engine::SceneObject* global = engine::SceneObject::Find("Global");
    if (!global) {
      global = engine::SceneObject::Create("Global");
      engine::KeepAcrossLoads(global);
    }
    singleton->GetTransform()->SetParent(global->GetTransform());
    engine::Log::Info(
        "[Singleton] An instance of {} is needed in the scene, so '{}' was created and kept across scene "
        "loads.",
        typeName, singleton->Name());
  }
  return _instance.Get();
}

template <typename T>
void Singleton<T>::DestroySelf() {
  if (engine::SceneObject* o = engine::SceneObject::Find("(singleton) " + T::StaticType().FullName()))
    engine::Destroy(o);
}

template <typename T>
class ASingleton {
 public:
  virtual ~ASingleton() = default;

  // The instance, created with T's constructor on first use and again after an engine reset; never none.
  static T* Instance() {
    T* current = _instance.load(std::memory_order_acquire);
    if (current) return current;
    std::lock_guard lock(_lock);
    current = _instance.load(std::memory_order_relaxed);
    if (!current) {
      // An engine reset forgets the instance, as OnDestroy does.
      static const bool registered =
          (engine::Engine::AddResetListener([] { _instance.store(nullptr, std::memory_order_release); }),
           true);
      (void)registered;
      _owned.push_back(std::make_unique<T>());
      current = _owned.back().get();
      _instance.store(current, std::memory_order_release);
    }
    return current;
  }
  static T* GetInstance() { return Instance(); }

  // The forget operation: the next Instance() makes a new object. The forgotten one stays valid for whoever
  // still holds it, until the process ends.
  virtual void OnDestroy() { _instance.store(nullptr, std::memory_order_release); }

 private:
  static inline std::atomic<T*> _instance{nullptr};
  static inline std::mutex _lock;
  static inline std::vector<std::unique_ptr<T>> _owned;
};

}  // namespace Quillmore
