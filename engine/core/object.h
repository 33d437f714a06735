#pragma once
// The root of everything the engine hands out by handle: scene objects, components, assets.
// An object's liveness lives in a small shared block, so a handle can tell a destroyed object from a live one
// without ever touching freed memory.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class TypeInfo;

struct Liveness {
  std::atomic<bool> alive{true};
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the whole run, never reused.
  int GetInstanceID() const { return instanceId_; }
  // False once the object has been destroyed (after the end of its frame for a deferred destroy).
  bool IsAlive() const { return alive_.load(std::memory_order_acquire); }
  const std::shared_ptr<Liveness>& Life() const { return life_; }

  // The object's type description (fields and methods by name); see type_info.h.
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const;

  virtual const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

 protected:
  // Called by the owner at the moment of destruction; every handle reads as none from here on.
  void MarkDead() {
    if (!alive_.exchange(false, std::memory_order_acq_rel)) return;
    life_->alive.store(false, std::memory_order_release);
    OnMarkedDead();
  }
  // Once, right after the object first reads as dead: for kinds that count their deaths.
  virtual void OnMarkedDead() {}

  // Destruction of an object that no scene owns (an asset made by code). Destroy asks AcceptDestroy when it
  // is called and, when accepted, runs DestroyUnowned at the end of the frame; DestroyImmediate runs
  // DestroyUnowned at once. The base accepts nothing and does nothing: such objects have an owner of their
  // own that ends them.
  virtual bool AcceptDestroy() { return false; }
  virtual void DestroyUnowned() {}
  friend class Engine;

 private:
  int instanceId_;
  // The object's own copy of its liveness, on its first cache line: a check made through the object (the
  // frame's passes make one for every component) reads no other memory. Handles read the shared block.
  std::atomic<bool> alive_{true};
  std::shared_ptr<Liveness> life_;
  std::string name_;
};

// A non-owning reference that reads as none once its object is destroyed.
// Two handles compare equal when they name the same live object; every dead handle equals none.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) : ptr_(object), life_(object ? object->Life() : nullptr) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
      : Handle(static_cast<T*>(other.Get())) {}

  T* Get() const { return life_ && life_->alive.load(std::memory_order_acquire) ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  // Same object identity, or both none.
  template <typename U>
  bool operator==(const Handle<U>& other) const {
    return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* other) const { return Get() == other; }

  // The same object seen as U, or none when it is not a U.
  template <typename U>
  Handle<U> As() const {
    return Handle<U>(dynamic_cast<U*>(Get()));
  }

  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

}  // namespace engine
