#pragma once
// A least-recently-used cache over a doubly linked recency list between two sentinels. Main thread only.

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "resources/cache/node.h"

template <typename K, typename V>
class LRUCache {
 public:
  using NodeType = Node<K, V>;

  // Capacity 10.
  LRUCache() : LRUCache(10) {}
  explicit LRUCache(std::int32_t capacity) : capacityMaxCount(capacity) {
    header.Next = &tail;
    tail.Previous = &header;
  }
  LRUCache(const LRUCache&) = delete;
  LRUCache& operator=(const LRUCache&) = delete;

  // The node of `key` made the most recent, or none.
  NodeType* GetNode(const K& key) {
    auto it = cacheDic.find(key);
    if (it == cacheDic.end()) return nullptr;
    NodeType* node = it->second.get();
    Unlink(node);
    LinkFront(node);
    return node;
  }

  // The value of GetNode(key), or the empty value.
  V GetValue(const K& key) {
    NodeType* node = GetNode(key);
    return node ? node->Value : V{};
  }

  // A present key becomes the most recent and keeps its stored value (`data` is dropped); a new one enters
  // at the front. Then the least recent entries beyond the capacity go.
  void Put(const K& key, V data) {
    if (!GetNode(key)) {
      auto node = std::make_unique<NodeType>(key, std::move(data));
      LinkFront(node.get());
      cacheDic.emplace(key, std::move(node));
    }
    Evict();
  }

  // Removes the key without calling DestroyAction.
  void RemoveKey(const K& key) {
    auto it = cacheDic.find(key);
    if (it == cacheDic.end()) return;
    Unlink(it->second.get());
    cacheDic.erase(it);
  }

  std::int32_t Size() const { return static_cast<std::int32_t>(cacheDic.size()); }
  bool Full() const { return Size() >= capacityMaxCount; }

  std::int32_t Capactity() const { return capacityMaxCount; }
  // Stores the capacity and lets the least recent entries beyond it go.
  void SetCapactity(std::int32_t capacity) {
    capacityMaxCount = capacity;
    Evict();
  }

  // Forgets every entry without calling DestroyAction.
  void Clear() {
    cacheDic.clear();
    header.Next = &tail;
    tail.Previous = &header;
  }

  // DestroyAction for every node (in the map's order), then Clear().
  void Destroy() {
    if (DestroyAction) {
      for (auto& [key, node] : cacheDic) DestroyAction(*node);
    }
    Clear();
  }

  // One line "key:value\r\n" per entry, most recent first.
  std::string ToString() const {
    std::string text;
    for (const NodeType* node = header.Next; node != &tail; node = node->Next) {
      text += fmt::format("{0}:{1}\r\n", node->Key(), node->Value);
    }
    return text;
  }

  // Called with each node that eviction or Destroy lets go; set by the owner.
  std::function<void(NodeType&)> DestroyAction;

 private:
  void Unlink(NodeType* node) {
    node->Next->Previous = node->Previous;
    node->Previous->Next = node->Next;
  }

  void LinkFront(NodeType* node) {
    node->Previous = &header;
    node->Next = header.Next;
    header.Next->Previous = node;
    header.Next = node;
  }

  void Evict() {
    while (Size() > capacityMaxCount && tail.Previous != &header) {
      NodeType* last = tail.Previous;
      auto owned = std::move(cacheDic.at(last->Key()));
      cacheDic.erase(last->Key());
      Unlink(last);
      if (DestroyAction) DestroyAction(*owned);
    }
  }

  std::int32_t capacityMaxCount;
  NodeType header;
  NodeType tail;
  std::unordered_map<K, std::unique_ptr<NodeType>> cacheDic;
};
