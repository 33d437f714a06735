#pragma once
// A keyed node of the linked caches: key, value and its two neighbours in a list.

#include <utility>

template <typename K, typename V>
class Node {
 public:
  // A sentinel: empty key and value.
  Node() = default;
  Node(K key, V value) : mKey(std::move(key)), Value(std::move(value)) {}

  const K& Key() const { return mKey; }

 private:
  K mKey{};

 public:
  V Value{};
  Node* Previous = nullptr;
  Node* Next = nullptr;
};
