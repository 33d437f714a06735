#pragma once
// Listeners with an identity. Animation players and their users add a callback and later remove "the same"
// callback they added: two listeners made from one object and one member function are equal, so the one
// to remove can be named again. A listener bound to an engine object holds that object's liveness and does
// nothing once the object is gone, so a list never calls into freed memory.
//
//   engine::Listener<int> onEnd(this, &SkillPlayer::OnClipEnd);  // equal to any other listener made so
//   player->AddListener("hurt.QVAni", State::OnPlayEnd, onEnd);
//   player->RemoveListener("hurt.QVAni", State::OnPlayEnd, engine::Listener<int>(this,
//   &SkillPlayer::OnClipEnd));
//
// Main thread only.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/raise_list.h"

namespace engine {

template <typename... A>
class Listener {
 public:
  // A listener that does nothing and equals only other such listeners.
  Listener() = default;

  // A member function of an engine object. Equal to every listener of the same live object and the same
  // member function; does nothing once the object has been destroyed.
  template <typename T>
  requires std::is_base_of_v<Object, T> Listener(T* target, void (T::*method)(A...))
      : life_(target ? target->Life() : nullptr) {
    static_assert(sizeof method <= sizeof(Identity{}.method), "member function pointers of this size");
    if (!target) return;
    identity_.target = life_.get();
    identity_.methodType = &typeid(method);
    std::memcpy(identity_.method.data(), &method, sizeof method);
    // Called through the listener itself, not a function object on the heap: a raise reads one block
    // less before it reaches the target.
    target_ = target;
    callMember_ = [](void* object, const unsigned char* bytes, A... args) {
      void (T::*member)(A...);
      std::memcpy(&member, bytes, sizeof member);
      (static_cast<T*>(object)->*member)(std::forward<A>(args)...);
    };
  }

  // A function object. Equal only to copies of this listener. With an owner it does nothing once the owner
  // has been destroyed.
  explicit Listener(std::function<void(A...)> function, const Object* owner = nullptr)
      : life_(owner ? owner->Life() : nullptr), call_(std::move(function)) {
    identity_.serial = NextSerial();
  }

  // False for an empty listener and once its object or owner is gone.
  bool IsAlive() const {
    return (callMember_ || call_) && (!life_ || life_->alive.load(std::memory_order_acquire));
  }
  explicit operator bool() const { return IsAlive(); }

  // Calls the function while the listener is alive; otherwise does nothing.
  void operator()(A... args) const {
    if (!IsAlive()) return;
    if (callMember_)
      callMember_(target_, identity_.method.data(), std::forward<A>(args)...);
    else
      call_(std::forward<A>(args)...);
  }

  bool operator==(const Listener& other) const { return identity_ == other.identity_; }

 private:
  struct Identity {
    const void* target = nullptr;  // the object's liveness block: unique while anything holds it
    const std::type_info* methodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    std::uint64_t serial = 0;  // function objects

    bool operator==(const Identity& o) const {
      if (serial != o.serial || target != o.target) return false;
      if (methodType == o.methodType) return method == o.method;
      return methodType && o.methodType && *methodType == *o.methodType && method == o.method;
    }
  };

  static std::uint64_t NextSerial() {
    static std::uint64_t next = 0;
    return ++next;
  }

  std::shared_ptr<Liveness> life_;
  std::function<void(A...)> call_;
  void* target_ = nullptr;
  void (*callMember_)(void*, const unsigned char*, A...) = nullptr;
  Identity identity_;
};

// An ordered list of listeners: the same listener may be added twice and then runs twice. A raise calls
// the listeners held when it began, in the order they were added, so a listener may add and remove others;
// removals take effect from the next raise, and a list destroyed by its own listener ends the raise
// (RaiseList says how, without a copy of the list).
template <typename... A>
class ListenerList {
 public:
  void Add(Listener<A...> listener) { list_.Add(std::move(listener)); }
  // Removes the first listener equal to the given one; false when there is none.
  bool Remove(const Listener<A...>& listener) {
    return list_.RemoveFirst([&listener](const Listener<A...>& held) { return held == listener; });
  }
  void Clear() { list_.Clear(); }
  std::size_t Count() const { return list_.Count(); }
  bool Empty() const { return list_.Empty(); }

  void Invoke(A... args) const {
    list_.Raise([&](const Listener<A...>& listener) { listener(args...); });
  }

 private:
  detail::RaiseList<Listener<A...>> list_;
};

}  // namespace engine
