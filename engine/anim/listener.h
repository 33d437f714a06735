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
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object.h"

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
    call_ = [target, method](A... args) { (target->*method)(std::forward<A>(args)...); };
  }

  // A function object. Equal only to copies of this listener. With an owner it does nothing once the owner
  // has been destroyed.
  explicit Listener(std::function<void(A...)> function, const Object* owner = nullptr)
      : life_(owner ? owner->Life() : nullptr), call_(std::move(function)) {
    identity_.serial = NextSerial();
  }

  // False for an empty listener and once its object or owner is gone.
  bool IsAlive() const { return call_ && (!life_ || life_->alive.load(std::memory_order_acquire)); }
  explicit operator bool() const { return IsAlive(); }

  // Calls the function while the listener is alive; otherwise does nothing.
  void operator()(A... args) const {
    if (IsAlive()) call_(std::forward<A>(args)...);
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
  Identity identity_;
};

// An ordered list of listeners: the same listener may be added twice and then runs twice. A raise calls
// the listeners held when it began, in the order they were added, so a listener may add and remove others;
// removals take effect from the next raise. A raise walks the list in place rather than a copy of it: while
// one runs, removed listeners are only marked (with the tick of their removal, so a raise that began before
// still calls them) and added ones go to the end, where the raises already running do not reach. The
// listeners sit in a deque, which keeps their addresses when one is added during its own call, and a list
// destroyed during a raise hands its listeners to that raise to be freed when the raise ends.
template <typename... A>
class ListenerList {
 public:
  ListenerList() = default;
  ListenerList(const ListenerList& other) { CopyLive(other); }
  ListenerList& operator=(const ListenerList& other) {
    if (this != &other) {
      std::deque<Entry> live;
      for (const Entry& e : other.entries_)
        if (!e.removedAt) live.push_back(Entry{e.listener, 0});
      Clear();
      for (Entry& e : live) entries_.push_back(std::move(e));
      live_ = other.live_;
    }
    return *this;
  }
  ~ListenerList() {
    if (raise_) {
      raise_->destroyed = true;
      raise_->kept.emplace(std::move(entries_));
    }
  }

  void Add(Listener<A...> listener) {
    entries_.push_back(Entry{std::move(listener), 0});
    ++live_;
  }
  // Removes the first listener equal to the given one; false when there is none.
  bool Remove(const Listener<A...>& listener) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (!it->removedAt && it->listener == listener) {
        --live_;
        if (raise_)
          it->removedAt = ++tick_;
        else
          entries_.erase(it);
        return true;
      }
    return false;
  }
  void Clear() {
    live_ = 0;
    if (!raise_) {
      entries_.clear();
      return;
    }
    for (Entry& e : entries_)
      if (!e.removedAt) e.removedAt = ++tick_;
  }
  std::size_t Count() const { return live_; }
  bool Empty() const { return live_ == 0; }

  void Invoke(A... args) const {
    if (live_ == 0) return;
    Raise raise;
    raise.outer = raise_;
    raise_ = &raise;
    const std::uint64_t began = ++tick_;
    const std::size_t count = entries_.size();
    struct Ending {
      const ListenerList* list;
      Raise* raise;
      ~Ending() {
        if (raise->destroyed) {
          // The list is gone: hand its listeners on to the raise outside, which may still be in one.
          if (Raise* outer = raise->outer) {
            outer->destroyed = true;
            if (raise->kept && !outer->kept) outer->kept = std::move(raise->kept);
          }
          return;
        }
        list->raise_ = raise->outer;
        if (!list->raise_ && list->live_ != list->entries_.size())
          std::erase_if(list->entries_, [](const Entry& e) { return e.removedAt != 0; });
      }
    } ending{this, &raise};
    for (std::size_t i = 0; i < count; ++i) {
      const Entry& e = entries_[i];
      if (e.removedAt == 0 || e.removedAt > began) e.listener(args...);
      if (raise.destroyed) return;
    }
  }

 private:
  struct Entry {
    Listener<A...> listener;
    std::uint64_t removedAt;  // 0 while listed
  };
  struct Raise {
    Raise* outer = nullptr;
    bool destroyed = false;
    std::optional<std::deque<Entry>> kept;
  };

  void CopyLive(const ListenerList& other) {
    for (const Entry& e : other.entries_)
      if (!e.removedAt) entries_.push_back(Entry{e.listener, 0});
    live_ = other.live_;
  }

  mutable std::deque<Entry> entries_;
  std::size_t live_ = 0;
  mutable std::uint64_t tick_ = 0;
  mutable Raise* raise_ = nullptr;
};

}  // namespace engine
