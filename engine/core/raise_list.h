#pragma once
// The list under the engine's multicast callbacks (Event, ListenerList): items called in the order they were
// added, by a raise that walks the list in place rather than a copy of it. A raise calls the items held when
// it began, so an item may add and remove items while it runs: removals take effect from the next raise.
// While a raise runs, removed items are only marked (with the tick of their removal, so a raise that began
// before still calls them) and added ones go to the end, where the raises already running do not reach. The
// items sit in a deque, which keeps their addresses when one is added during its own call, and a list
// destroyed during a raise hands its items to that raise, which ends there and frees them. Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace engine::detail {

template <typename Item>
class RaiseList {
 public:
  RaiseList() = default;
  RaiseList(const RaiseList& other) { CopyLive(other); }
  RaiseList& operator=(const RaiseList& other) {
    if (this != &other) {
      std::deque<Entry> live;
      for (const Entry& e : other.entries_)
        if (!e.removedAt) live.push_back(Entry{e.item, 0});
      Clear();
      for (Entry& e : live) entries_.push_back(std::move(e));
      live_ = other.live_;
    }
    return *this;
  }
  ~RaiseList() {
    if (raise_) {
      raise_->destroyed = true;
      raise_->kept.emplace(std::move(entries_));
    }
  }

  void Add(Item item) {
    entries_.push_back(Entry{std::move(item), 0});
    ++live_;
  }
  // Removes the first listed item that matches; false when none does.
  template <typename P>
  bool RemoveFirst(const P& matches) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (!it->removedAt && matches(it->item)) {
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

  // Calls `call` with each item the raise takes, as above.
  template <typename F>
  void Raise(const F& call) const {
    if (live_ == 0) return;
    RaiseState raise;
    raise.outer = raise_;
    raise_ = &raise;
    const std::uint64_t began = ++tick_;
    const std::size_t count = entries_.size();
    struct Ending {
      const RaiseList* list;
      RaiseState* raise;
      ~Ending() {
        if (raise->destroyed) {
          // The list is gone: hand its items on to the raise outside, which may still be in one.
          if (RaiseState* outer = raise->outer) {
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
      if (e.removedAt == 0 || e.removedAt > began) call(e.item);
      if (raise.destroyed) return;
    }
  }

 private:
  struct Entry {
    Item item;
    std::uint64_t removedAt;  // 0 while listed
  };
  struct RaiseState {
    RaiseState* outer = nullptr;
    bool destroyed = false;
    std::optional<std::deque<Entry>> kept;
  };

  void CopyLive(const RaiseList& other) {
    for (const Entry& e : other.entries_)
      if (!e.removedAt) entries_.push_back(Entry{e.item, 0});
    live_ = other.live_;
  }

  mutable std::deque<Entry> entries_;
  std::size_t live_ = 0;
  mutable std::uint64_t tick_ = 0;
  mutable RaiseState* raise_ = nullptr;
};

}  // namespace engine::detail
