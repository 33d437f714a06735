/*
 * Checks that the list keeps its order, key lookup and size in agreement when nodes are added,
 * replaced, removed and added again.
 */
#include "resources/cache/double_linked_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using List = DoubleLinkedList<std::string, int>;
using N = Node<std::string, int>;

std::string Order(const List& list) {
  std::string order;
  // Stops by comparing with Last(), so it doesn't depend on what the last node's Next holds. An
  // empty list gives an empty string.
  for (N* node = list.First(); node; node = node == list.Last() ? nullptr : node->Next) order += node->Key();
  return order;
}

TEST(DoubleLinkedList, AddsAtBothEndsAndReplacesBySameKey) {
  List list;
  list.AddTail(std::make_shared<N>("b", 2));
  list.AddHead(std::make_shared<N>("a", 1));
  list.AddTail(std::make_shared<N>("c", 3));
  EXPECT_EQ(Order(list), "abc");
  list.AddHead(std::make_shared<N>("c", 30));
  EXPECT_EQ(Order(list), "cab");
  EXPECT_EQ(list["c"]->Value, 30);
  EXPECT_EQ(list["zz"], nullptr);
  EXPECT_EQ(list.Size(), 3);
}

TEST(DoubleLinkedList, RemovedNodesCanComeBackOnce) {
  List list;
  auto node = std::make_shared<N>("a", 1);
  list.AddHead(node);
  list.AddTail(std::make_shared<N>("b", 2));
  list.RemoveKey("a");
  EXPECT_EQ(list.Size(), 1);
  list.AddHead(node);
  // Adding a node that is already in the list must neither link it twice nor raise the size.
  list.AddHead(node);
  EXPECT_EQ(Order(list), "ab");
  EXPECT_EQ(list.Size(), 2);
  list.RemoveNode(list["b"]);
  // Removing null does nothing.
  list.RemoveNode(nullptr);
  EXPECT_EQ(Order(list), "a");
}

}  // namespace
