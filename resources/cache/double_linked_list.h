#pragma once
// A keyed doubly linked list between two sentinels, adding at the head or the tail. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "resources/cache/node.h"

template <typename K, typename V>
class DoubleLinkedList {
 public:
  using NodeType = Node<K, V>;

  DoubleLinkedList() {
    mHead.Next = &mTail;
    mTail.Previous = &mHead;
  }
  DoubleLinkedList(const DoubleLinkedList&) = delete;
  DoubleLinkedList& operator=(const DoubleLinkedList&) = delete;

  // The node stored under the node's key, if any, is unlinked first; then the node is stored and linked
  // right after the head.
  void AddHead(std::shared_ptr<NodeType> node) { Add(std::move(node), &mHead, mHead.Next); }
  // The same, linked right before the tail.
  void AddTail(std::shared_ptr<NodeType> node) { Add(std::move(node), mTail.Previous, &mTail); }

  void RemoveKey(const K& key) {
    auto it = linkedLog.find(key);
    if (it == linkedLog.end()) return;
    Unlink(it->second.get());
    linkedLog.erase(it);
  }
  // RemoveKey of the node's key; nothing for none.
  void RemoveNode(const NodeType* node) {
    if (node) RemoveKey(node->Key());
  }

  // The node stored under `key`, or none.
  NodeType* operator[](const K& key) const {
    auto it = linkedLog.find(key);
    return it == linkedLog.end() ? nullptr : it->second.get();
  }
  std::int32_t Size() const { return static_cast<std::int32_t>(linkedLog.size()); }

  // The first and last linked nodes (none when empty).
  NodeType* First() const { return mHead.Next == &mTail ? nullptr : mHead.Next; }
  NodeType* Last() const { return mTail.Previous == &mHead ? nullptr : mTail.Previous; }

 private:
  void Add(std::shared_ptr<NodeType> node, NodeType* before, NodeType* after) {
    if (!node) return;
    auto it = linkedLog.find(node->Key());
    if (it != linkedLog.end()) {
      NodeType* old = it->second.get();
      if (old == before) before = old->Previous;
      if (old == after) after = old->Next;
      Unlink(old);
    }
    node->Previous = before;
    node->Next = after;
    before->Next = node.get();
    after->Previous = node.get();
    linkedLog[node->Key()] = std::move(node);
  }

  void Unlink(NodeType* node) {
    node->Next->Previous = node->Previous;
    node->Previous->Next = node->Next;
  }

  NodeType mHead;
  NodeType mTail;
  std::unordered_map<K, std::shared_ptr<NodeType>> linkedLog;
};
