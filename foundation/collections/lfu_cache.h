#pragma once
// LFUCache: a keyed cache that counts the uses of its entries and, past its capacity, evicts the least
// used ones, as far as its destroy strategy lets it. Used by the sound manager (capacity 15) and the panel
// manager (capacity 5). Main thread only.
//
// The entries stand in one list in eviction order: the front is kept longest, the back goes first. A new
// entry goes to the front without re-sorting; a use of a present entry adds 1 to its count, moves it to
// the front and re-sorts the list by count, highest first (stable, so equal counts keep their order).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/log/error.h"
#include "foundation/text/text_form.h"

// The destroy strategy of an LFUCache: whether an entry may be evicted, and the release of what it holds.
template <typename K, typename V>
class CacheDestroy {
 public:
  virtual ~CacheDestroy() = default;
  // Whether the entry may be evicted to make room. The base allows it.
  virtual bool CanDestroy(const K& /*key*/, const V& /*value*/) { return true; }
  // Releases what the entry holds. The base does nothing.
  virtual void DestroyNode(const K& /*key*/, const V& /*value*/) {}
};

template <typename K, typename V>
class LFUCache {
 public:
  // One entry: its use count (1 when made), key and value; shared by the key map and the list.
  struct LfuNode {
    int count = 1;
    K Key;
    V Value;
  };
  using NodePtr = std::shared_ptr<LfuNode>;

  // An empty cache of capacity `max`, without a strategy.
  explicit LFUCache(int max) : capacityMax(max) {}
  virtual ~LFUCache() = default;

  // One line per entry in list order: "key :<key> / <value>\r\n".
  virtual std::string ToString() const {
    std::string text;
    for (const NodePtr& node : linked)
      text +=
          fmt::format("key :{} / {}\r\n", foundation::TextForm(node->Key), foundation::TextForm(node->Value));
    return text;
  }

  // Reading by key counts a use (as Add of the stored value) and gives the stored value; a missing key
  // gives the empty value and changes nothing.
  virtual V operator[](const K& key) { return GetNode(key); }
  // Writing by key is not supported: throws engine::NotSupportedError, nothing changes.
  virtual void SetItem(const K& /*key*/, const V& /*value*/) { NotImplemented(); }

  // A live view of the keys, in the key map's own order.
  class KeyView {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = K;
      using difference_type = std::ptrdiff_t;
      using pointer = const K*;
      using reference = const K&;
      iterator() = default;
      explicit iterator(typename std::unordered_map<K, NodePtr>::const_iterator at) : at_(at) {}
      const K& operator*() const { return at_->first; }
      const K* operator->() const { return &at_->first; }
      iterator& operator++() {
        ++at_;
        return *this;
      }
      iterator operator++(int) { return iterator(at_++); }
      bool operator==(const iterator&) const = default;

     private:
      typename std::unordered_map<K, NodePtr>::const_iterator at_;
    };
    explicit KeyView(const std::unordered_map<K, NodePtr>& pool) : pool_(&pool) {}
    iterator begin() const { return iterator(pool_->begin()); }
    iterator end() const { return iterator(pool_->end()); }
    std::size_t size() const { return pool_->size(); }
    bool empty() const { return pool_->empty(); }

   private:
    const std::unordered_map<K, NodePtr>* pool_;
  };
  KeyView Keys() const { return KeyView(pool); }
  // Not supported: throws engine::NotSupportedError.
  virtual std::vector<V> Values() const {
    NotImplemented();
    return {};
  }

  // Whether the key is present; counts no use.
  virtual bool ContainsKey(const K& key) const { return pool.contains(key); }

  // Inserts a new entry at the front, or counts a use of a present one (its stored value stays; `value`
  // is dropped). Then, over capacity, evicts from the back, never the entry just added or used.
  virtual void Add(const K& key, const V& value) {
    if (auto it = pool.find(key); it != pool.end()) {
      NodePtr node = it->second;
      ++node->count;
      Unlink(node);
      linked.insert(linked.begin(), node);
      Sort();
    } else {
      NodePtr node = std::make_shared<LfuNode>(LfuNode{1, key, value});
      pool.emplace(key, node);
      linked.insert(linked.begin(), node);
    }
    if (Count() > capacityMax) release(key);
  }

  // Releases the entry through the strategy (without asking CanDestroy) and removes it; false when absent.
  virtual bool Remove(const K& key) {
    auto it = pool.find(key);
    if (it == pool.end()) return false;
    NodePtr node = it->second;
    if (mDestroy) mDestroy->DestroyNode(node->Key, node->Value);
    Erase(node);
    return true;
  }

  // The stored value, or false with the empty value; counts no use and does not reorder.
  virtual bool TryGetValue(const K& key, V& value) const {
    auto it = pool.find(key);
    if (it == pool.end()) {
      value = V{};
      return false;
    }
    value = it->second->Value;
    return true;
  }

  virtual int Count() const { return static_cast<int>(linked.size()); }

  // Settable; no operation consults it. False at creation.
  bool IsReadOnly = false;

  // Not supported: throws engine::NotSupportedError.
  virtual void Add(const std::pair<K, V>& /*item*/) { NotImplemented(); }
  // Forgets every entry; calls no strategy.
  virtual void Clear() {
    pool.clear();
    linked.clear();
  }
  // Whether the pair's key is present; the value is not compared.
  virtual bool Contains(const std::pair<K, V>& item) const { return pool.contains(item.first); }
  // Not supported: throw engine::NotSupportedError.
  virtual void CopyTo(std::vector<std::pair<K, V>>& /*array*/, int /*index*/) const { NotImplemented(); }
  virtual bool Remove(const std::pair<K, V>& /*item*/) {
    NotImplemented();
    return false;
  }

  // The key/value pairs in list order, as a snapshot: the cache may change while the caller walks them.
  virtual std::vector<std::pair<K, V>> Pairs() const {
    std::vector<std::pair<K, V>> pairs;
    pairs.reserve(linked.size());
    for (const NodePtr& node : linked) pairs.emplace_back(node->Key, node->Value);
    return pairs;
  }
  // The entries themselves in list order, live: the cache must not change while they are walked.
  virtual const std::vector<NodePtr>& Nodes() const { return linked; }

  // Sets (or, with none, clears) the destroy strategy.
  void SetDestroyStrategy(std::shared_ptr<CacheDestroy<K, V>> cacheDestroy) {
    mDestroy = std::move(cacheDestroy);
  }

  int CapacityMax() const { return capacityMax; }
  // Lowering the capacity releases (without asking CanDestroy) and removes entries from the back until
  // the count fits; raising it changes nothing else.
  void SetCapacityMax(int value) {
    bool lower = value < capacityMax;
    capacityMax = value;
    if (!lower) return;
    while (!linked.empty() && Count() > capacityMax) {
      NodePtr node = linked.back();
      if (mDestroy) mDestroy->DestroyNode(node->Key, node->Value);
      Erase(node);
    }
  }

  bool Full() const { return Count() >= capacityMax; }

  // Releases every entry through the strategy (in the key map's order), then forgets them all.
  void Destroy() {
    if (mDestroy) {
      std::vector<NodePtr> nodes;
      for (const auto& [key, node] : pool) nodes.push_back(node);
      for (const NodePtr& node : nodes) mDestroy->DestroyNode(node->Key, node->Value);
    }
    Clear();
  }

  // The look-up behind reading by key, which the adaptive cache calls on its frequent lists: counts a use
  // and gives the stored value; a missing key gives the empty value and changes nothing.
  V GetNode(const K& key) {
    auto it = pool.find(key);
    if (it == pool.end()) return V{};
    V stored = it->second->Value;
    Add(key, stored);
    return stored;
  }

 private:
  // Eviction: from the back towards the front, skipping `lastNode`, until the count fits the capacity;
  // entries the strategy refuses stay, so the cache may stay over its capacity.
  void release(const K& lastNode) {
    int n = Count();
    for (int i = n - 1; i >= 0; --i) {
      if (i >= Count()) continue;  // a strategy call removed entries behind us
      NodePtr node = linked[static_cast<std::size_t>(i)];
      if (node->Key == lastNode) continue;
      if (mDestroy) {
        if (mDestroy->CanDestroy(node->Key, node->Value)) {
          mDestroy->DestroyNode(node->Key, node->Value);
          Erase(node);
          --n;
        }
      } else {
        Erase(node);
        --n;
      }
      if (n <= capacityMax) break;
    }
  }

  void Sort() {
    std::stable_sort(linked.begin(), linked.end(),
                     [](const NodePtr& a, const NodePtr& b) { return a->count > b->count; });
  }

  void Unlink(const NodePtr& node) { std::erase(linked, node); }

  void Erase(const NodePtr& node) {
    Unlink(node);
    pool.erase(node->Key);
  }

  [[noreturn]] static void NotImplemented() {
    throw engine::NotSupportedError("The method or operation is not implemented.");
  }

  int capacityMax;
  std::unordered_map<K, NodePtr> pool;
  // Index 0 is the front (kept longest); the last index is the first candidate for eviction.
  std::vector<NodePtr> linked;
  std::shared_ptr<CacheDestroy<K, V>> mDestroy;
};
