/*
 * Checks which entries the LRU cache drops, and when DestroyAction hears of it. ToString lists
 * entries from the most to the least recently used, so the tests read the order of eviction from
 * it backwards.
 */
#include "resources/cache/lru_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LRUCache, EvictsTheLeastRecentlyUsed) {
  LRUCache<std::string, int> cache(2);
  std::vector<std::string> destroyed;
  cache.DestroyAction = [&](Node<std::string, int>& node) { destroyed.push_back(node.Key()); };
  cache.Put("a", 1);
  cache.Put("b", 2);
  // The lookup counts as a use: it puts "a" ahead of "b", so the third Put evicts "b".
  ASSERT_NE(cache.GetNode("a"), nullptr);
  cache.Put("c", 3);
  EXPECT_EQ(destroyed, std::vector<std::string>{"b"});
  EXPECT_EQ(cache.ToString(), "c:3\r\na:1\r\n");
  EXPECT_EQ(cache.GetNode("b"), nullptr);
  // A miss gives the default value, so GetValue can't tell a missing key from a stored 0.
  EXPECT_EQ(cache.GetValue("b"), 0);
  EXPECT_TRUE(cache.Full());
}

TEST(LRUCache, PutOfAPresentKeyKeepsTheValueAndMakesItRecent) {
  LRUCache<std::string, int> cache(2);
  cache.Put("a", 1);
  cache.Put("b", 2);
  cache.Put("a", 100);
  EXPECT_EQ(cache.ToString(), "a:1\r\nb:2\r\n");
  EXPECT_EQ(cache.Size(), 2);
}

TEST(LRUCache, ClearForgetsEverythingForGood) {
  LRUCache<std::string, int> cache(2);
  int destroyed = 0;
  cache.DestroyAction = [&](auto&) { ++destroyed; };
  cache.Put("a", 1);
  cache.Put("b", 2);
  // Clear empties the cache without calling DestroyAction, whereas Destroy calls it for each entry
  // left: 1 eviction plus 2 entries makes 3.
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0);
  EXPECT_EQ(cache.ToString(), "");
  cache.Put("a", 10);
  cache.Put("x", 11);
  cache.Put("y", 12);
  EXPECT_EQ(destroyed, 1);  // "a" of after the clear, nothing from before it
  EXPECT_EQ(cache.ToString(), "y:12\r\nx:11\r\n");
  cache.Destroy();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(cache.Size(), 0);
}

TEST(LRUCache, CapacityChangesEvict) {
  LRUCache<int, int> cache;
  EXPECT_EQ(cache.Capactity(), 10);
  cache.SetCapactity(-1);
  EXPECT_EQ(cache.Size(), 0);
  cache.SetCapactity(10);
  for (int i = 0; i < 5; ++i) cache.Put(i, i);
  // Shrinking evicts at once, oldest first: of 0 to 4, keys 4 and 3 stay.
  cache.SetCapactity(2);
  EXPECT_EQ(cache.ToString(), "4:4\r\n3:3\r\n");
  cache.SetCapactity(0);
  EXPECT_EQ(cache.Size(), 0);
  // Removing an absent key does nothing.
  cache.RemoveKey(42);
}

}  // namespace
