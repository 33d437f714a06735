#include "resources/cache/arc_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Arc = ARCCache<std::string, std::string>;

TEST(ARCCache, ASecondAccessPromotesToTheFrequentList) {
  Arc cache(4);
  cache.Put("a", "A");
  EXPECT_EQ(cache.RecentList().Size(), 1);
  EXPECT_EQ(cache.Get("a"), "A");
  EXPECT_EQ(cache.RecentList().Size(), 0);
  EXPECT_EQ(cache.FrequentList().Count(), 1);
  cache.Put("a", "changed");
  EXPECT_EQ(cache.Size(), 1);
  EXPECT_EQ(cache.Get("a"), "A");
  EXPECT_EQ(cache.Get("missing"), "");
  // A put of a key in the recent list moves it, with the new value, to the frequent list.
  cache.Put("b", "B");
  cache.Put("b", "B2");
  EXPECT_EQ(cache.Get("b"), "B2");
  EXPECT_EQ(cache.RecentList().Size(), 0);
  EXPECT_EQ(cache.ToString(), "\nkey :a / A\r\nkey :b / B2\r\n\n");
}

TEST(ARCCache, RecentGhostHitsGrowTheRecentListUpToTheLimit) {
  Arc cache(5);  // limit 7
  for (int i = 0; i < 5; ++i) cache.Put("r" + std::to_string(i), "v");
  for (int i = 0; i < 10; ++i)
    cache.addGhostLRUCache(Node<std::string, std::string>("g" + std::to_string(i), "v"));
  for (int i = 0; i < 10; ++i) cache.Put("g" + std::to_string(i), "v");
  EXPECT_EQ(cache.RecentList().Capactity(), 7);
  EXPECT_EQ(cache.FrequentList().CapacityMax(), 3);
  EXPECT_EQ(cache.RecentList().Size(), 7);
}

TEST(ARCCache, FrequentGhostHitsGrowTheFrequentList) {
  Arc cache(2);  // limit 3
  cache.Put("a", "A");
  cache.Get("a");
  cache.Put("b", "B");
  cache.Get("b");
  EXPECT_TRUE(cache.FrequentList().Full());
  cache.addGhostLFUCache(Node<std::string, std::string>("old", "O"));
  cache.Put("old", "O");
  EXPECT_EQ(cache.FrequentList().CapacityMax(), 3);
  EXPECT_EQ(cache.RecentList().Capactity(), 1);
  EXPECT_EQ(cache.FrequentList().Count(), 3);
}

// The frequent list is the LFU cache itself: capacity taken from it evicts its least-used entry, which a use
// has sorted behind the more used ones even though it was added later.
TEST(ARCCache, CapacityMovedToTheRecentListEvictsTheLeastUsedFrequentEntry) {
  Arc cache(2);  // limit 3
  cache.Put("a", "A");
  cache.Get("a");
  cache.Put("b", "B");
  cache.Get("b");
  EXPECT_EQ(cache.FrequentList().ToString(), "key :b / B\r\nkey :a / A\r\n");  // new entries at the front
  cache.Get("a");                                                              // a is used twice now, b once
  EXPECT_EQ(cache.FrequentList().ToString(), "key :a / A\r\nkey :b / B\r\n");
  cache.Put("c", "C");
  cache.Put("d", "D");
  ASSERT_TRUE(cache.RecentList().Full());
  cache.addGhostLRUCache(Node<std::string, std::string>("g", "G"));
  cache.Put("g", "G");
  EXPECT_EQ(cache.RecentList().Capactity(), 3);
  EXPECT_EQ(cache.FrequentList().CapacityMax(), 1);
  EXPECT_TRUE(cache.FrequentList().ContainsKey("a"));
  EXPECT_FALSE(cache.FrequentList().ContainsKey("b"));
  EXPECT_EQ(cache.RecentList().Size(), 3);
  EXPECT_EQ(cache.Size(), 4);
  EXPECT_EQ(cache.Get("g"), "G");  // promoted from the recent list
}

}  // namespace
