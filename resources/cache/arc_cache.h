#pragma once
// An adaptive replacement cache: a recent list (LRU) and a frequent list (LFU), each with a ghost list,
// that moves capacity between the two. Main thread only.

#include <cstdint>
#include <string>

#include "foundation/collections/lfu_cache.h"
#include "resources/cache/lru_cache.h"

template <typename K, typename V>
class ARCCache {
 public:
  explicit ARCCache(std::int32_t initCacheCount)
      : initCapactity(initCacheCount),
        ruCache(initCacheCount),
        ruGhostCache(initCacheCount),
        fuCache(initCacheCount),
        fuGhostCache(initCacheCount) {}

  // From the frequent list (counting a use); else from the recent list, which a second access promotes to
  // the frequent list; else the empty value.
  V Get(const K& key) {
    V frequent = fuCache.GetNode(key);
    if (!(frequent == V{})) return frequent;
    auto* recent = ruCache.GetNode(key);
    if (!recent) return V{};
    V value = recent->Value;
    ruCache.RemoveKey(key);
    fuCache.Add(key, value);
    return value;
  }

  void Put(const K& key, V value) {
    const std::int32_t limit = initCapactity + initCapactity / 2;
    if (ruCache.GetNode(key)) {
      ruCache.RemoveKey(key);
      fuCache.Add(key, std::move(value));
      return;
    }
    if (!(fuCache.GetNode(key) == V{})) return;
    if (ruGhostCache.GetNode(key)) {
      if (ruCache.Full() && ruCache.Capactity() < limit) {
        ruCache.SetCapactity(ruCache.Capactity() + 1);
        fuCache.SetCapacityMax(fuCache.CapacityMax() - 1);
      }
      ruCache.Put(key, std::move(value));
      ruGhostCache.RemoveKey(key);
      return;
    }
    if (fuGhostCache.GetNode(key) == V{}) {
      ruCache.Put(key, std::move(value));
      return;
    }
    if (fuCache.Full() && fuCache.CapacityMax() < limit) {
      fuCache.SetCapacityMax(fuCache.CapacityMax() + 1);
      ruCache.SetCapactity(ruCache.Capactity() - 1);
    }
    fuCache.Add(key, std::move(value));
    fuGhostCache.Remove(key);
  }

  // Entries of the recent and the frequent list (the ghost lists do not count).
  std::int32_t Size() const { return ruCache.Size() + static_cast<std::int32_t>(fuCache.Count()); }

  // The only ways into the ghost lists: an owner that wants the ghost rules passes the nodes it lets go.
  void addGhostLRUCache(const Node<K, V>& node) { ruGhostCache.Put(node.Key(), node.Value); }
  void addGhostLFUCache(const Node<K, V>& node) { fuGhostCache.Add(node.Key(), node.Value); }

  // The recent list's text as one line, then the frequent list's.
  std::string ToString() const { return ruCache.ToString() + "\n" + fuCache.ToString() + "\n"; }

  const LRUCache<K, V>& RecentList() const { return ruCache; }
  const LFUCache<K, V>& FrequentList() const { return fuCache; }

 private:
  std::int32_t initCapactity;
  LRUCache<K, V> ruCache;
  LRUCache<K, V> ruGhostCache;
  LFUCache<K, V> fuCache;
  LFUCache<K, V> fuGhostCache;
};
