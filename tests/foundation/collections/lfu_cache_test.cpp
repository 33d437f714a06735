/*
 * Checks the order, use counts and evictions of an LFUCache, mostly with string keys and values.
 * New entries go to the front of the list with a count of 1, a use raises the count and sorts the
 * list, and eviction starts at the back. Order() and CountOf() read that list from outside without
 * counting as a use, and Journal stands in as the destroy strategy to record what the cache asks
 * and releases. Many expected values therefore depend on the exact sequence of adds and reads
 * before them.
 */
#include "foundation/collections/lfu_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Cache = LFUCache<std::string, std::string>;

// Records every call; refuses eviction of the keys in `refuse`.
class Journal : public CacheDestroy<std::string, std::string> {
 public:
  // The question is recorded even when the answer is no, so the tests can see which entries were
  // asked and in what order.
  bool CanDestroy(const std::string& key, const std::string&) override {
    calls.push_back("can:" + key);
    return !refuse.contains(key);
  }
  void DestroyNode(const std::string& key, const std::string&) override { calls.push_back("destroy:" + key); }
  std::set<std::string> refuse;
  std::vector<std::string> calls;
};

std::vector<std::string> Order(const Cache& cache) {
  std::vector<std::string> keys;
  for (const auto& node : cache.Nodes()) keys.push_back(node->Key);
  return keys;
}

// Entries start at a count of 1, so 0 means that the key is absent.
int CountOf(const Cache& cache, const std::string& key) {
  for (const auto& node : cache.Nodes())
    if (node->Key == key) return node->count;
  return 0;
}

void AddAll(Cache& cache, std::initializer_list<const char*> keys) {
  for (const char* k : keys) cache.Add(k, std::string("v") + k);
}

TEST(LFUCacheTest, EvictionOrder) {
  struct Case {
    const char* name;
    int capacity;
    std::function<void(Cache&)> run;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"the oldest new entry goes",
       2,
       [](Cache& c) {
         // The list is [b, a] when c arrives; the cache is full, so a leaves from the back before
         // c goes to the front.
         AddAll(c, {"a", "b", "c"});
       },
       {"c", "b"}},
      {"a used entry is sorted to the front and stays",
       2,
       [](Cache& c) {
         AddAll(c, {"a", "b"});
         // The read lifts a to count 2 and sorts [b, a] into [a, b], so the next add evicts b
         // instead of a.
         EXPECT_EQ(c["a"], "va");
         AddAll(c, {"c"});
       },
       {"c", "a"}},
      {"lowest count goes; entries added since the last sort stand in front",
       3,
       [](Cache& c) {
         AddAll(c, {"a", "b", "c"});
         c["b"];
         c["b"];
         c["a"];
         AddAll(c, {"d"});  // [d, b3, a2, c1]: c goes
         AddAll(c, {"e"});  // [e, d, b3, a2]: a goes before the unsorted d
       },
       {"e", "d", "b"}},
      {"capacity 0 keeps the last entry",
       0,
       [](Cache& c) {
         // Room is made before the new entry goes in, so an add does not evict its own entry and
         // one stays despite capacity 0.
         AddAll(c, {"a", "b", "c"});
       },
       {"c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cache cache(c.capacity);
    c.run(cache);
    EXPECT_EQ(Order(cache), c.order);
    EXPECT_EQ(cache.Count(), static_cast<int>(c.order.size()));
  }
}

TEST(LFUCacheTest, StrategyRefusalsLetTheCacheGrowAndAreAskedAgainOnEveryAdd) {
  Cache cache(2);
  auto journal = std::make_shared<Journal>();
  journal->refuse = {"a", "b"};
  cache.SetDestroyStrategy(journal);
  AddAll(cache, {"a", "b", "c"});
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_TRUE(cache.Full());
  // The first two adds ask nothing because there is room. The third asks from the back, a and then
  // b, and goes in although both refuse.
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"can:a", "can:b"}));

  // A mere use retries; once b may go, it goes, with its release first.
  journal->calls.clear();
  journal->refuse = {"a"};
  // Adding a present key counts as a use, which sorts c to the front. The eviction then asks a,
  // which still refuses, and b, which goes; c is not asked.
  cache.Add("c", "ignored");
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"can:a", "can:b", "destroy:b"}));
  EXPECT_EQ(Order(cache), (std::vector<std::string>{"c", "a"}));
}

TEST(LFUCacheTest, AddOfAPresentKeyKeepsTheFirstValue) {
  Cache cache(5);
  cache.Add("a", "first");
  cache.Add("a", "second");
  EXPECT_EQ(cache["a"], "first");
  // One for the first add, one for the second and one for the read.
  EXPECT_EQ(CountOf(cache, "a"), 3);
  EXPECT_EQ(cache.Count(), 1);
}

TEST(LFUCacheTest, OnlyTheIndexerCountsUses) {
  Cache cache(5);
  AddAll(cache, {"a", "b"});
  std::string value;
  EXPECT_TRUE(cache.TryGetValue("a", value));
  EXPECT_EQ(value, "va");
  EXPECT_TRUE(cache.ContainsKey("a"));
  // Only the key decides; the value in the pair is not compared.
  EXPECT_TRUE(cache.Contains({"a", "other value"}));
  EXPECT_EQ(Order(cache), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(CountOf(cache, "a"), 1);

  EXPECT_FALSE(cache.TryGetValue("zz", value));
  // A failed lookup overwrites the output, which still held "va" from above.
  EXPECT_EQ(value, "");
  // Unlike std::map, the indexer does not insert an entry for an absent key; it returns an empty
  // value.
  EXPECT_EQ(cache["zz"], "");
  EXPECT_FALSE(cache.ContainsKey("zz"));
  EXPECT_EQ(cache.Count(), 2);

  cache["a"];
  EXPECT_EQ(Order(cache), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(CountOf(cache, "a"), 2);
}

TEST(LFUCacheTest, RemoveClearAndDestroy) {
  Cache cache(5);
  auto journal = std::make_shared<Journal>();
  journal->refuse = {"a", "b", "c"};
  cache.SetDestroyStrategy(journal);
  AddAll(cache, {"a", "b", "c"});

  EXPECT_TRUE(cache.Remove("a"));  // released although eviction would be refused
  EXPECT_FALSE(cache.Remove("a"));
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"destroy:a"}));

  journal->calls.clear();
  cache.Destroy();
  // Compared as a multiset, so the order of the releases is left open while their number and keys
  // are fixed. No "can:" entry may appear either.
  std::multiset<std::string> released(journal->calls.begin(), journal->calls.end());
  EXPECT_EQ(released, (std::multiset<std::string>{"destroy:b", "destroy:c"}));
  EXPECT_EQ(cache.Count(), 0);

  journal->calls.clear();
  AddAll(cache, {"d", "e"});
  // Clear drops the entries without releasing them through the strategy, unlike Destroy above.
  cache.Clear();
  EXPECT_TRUE(journal->calls.empty());
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_TRUE(cache.Keys().empty());
}

TEST(LFUCacheTest, RemovingWhileWalkingThePairs) {
  Cache cache(5);
  AddAll(cache, {"a", "b", "c"});
  std::vector<std::string> seen;
  for (const auto& [key, value] : cache.Pairs()) {
    seen.push_back(key + "=" + value);
    // Removes the very entry the walk stands on, so the walk must not depend on it to reach the
    // next one.
    cache.Remove(key);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"c=vc", "b=vb", "a=va"}));
  EXPECT_EQ(cache.Count(), 0);
}

TEST(LFUCacheTest, LoweringTheCapacityKeepsTheFrontEntries) {
  Cache cache(15);
  auto journal = std::make_shared<Journal>();
  journal->refuse = {"1", "2", "3"};
  cache.SetDestroyStrategy(journal);
  AddAll(cache, {"1", "2", "3", "4", "5", "6", "7", "8"});
  // Trims from the back until five are left and does not ask the strategy first: 1, 2 and 3 go
  // although the journal would refuse them.
  cache.SetCapacityMax(5);
  EXPECT_EQ(cache.CapacityMax(), 5);
  EXPECT_EQ(Order(cache), (std::vector<std::string>{"8", "7", "6", "5", "4"}));
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"destroy:1", "destroy:2", "destroy:3"}));

  journal->calls.clear();
  cache.SetCapacityMax(10);
  EXPECT_EQ(cache.Count(), 5);
  EXPECT_TRUE(journal->calls.empty());
}

TEST(LFUCacheTest, UnsupportedOperationsThrowAndChangeNothing) {
  Cache cache(5);
  AddAll(cache, {"a", "b"});
  std::vector<std::pair<std::string, std::string>> array;
  // The calls are wrapped in functions and run one after another on the same cache, so a change
  // made by one would also show in the checks after it.
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"indexer write", [&] { cache.SetItem("c", "vc"); }},
      {"Values", [&] { cache.Values(); }},
      {"Add(pair)",
       [&] {
         cache.Add(std::pair<std::string, std::string>{"c", "vc"});
       }},
      {"CopyTo", [&] { cache.CopyTo(array, 0); }},
      {"Remove(pair)",
       [&] {
         cache.Remove(std::pair<std::string, std::string>{"a", "va"});
       }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    EXPECT_THROW(operation(), engine::NotSupportedError);
    EXPECT_EQ(Order(cache), (std::vector<std::string>{"b", "a"}));
  }
}

TEST(LFUCacheTest, ToStringListsEntriesInListOrder) {
  LFUCache<std::string, int> cache(5);
  cache.Add("a", 1);
  cache.Add("b", 2);
  // Each entry ends with "\r\n", the last one included, and the newest stands first.
  EXPECT_EQ(cache.ToString(), "key :b / 2\r\nkey :a / 1\r\n");
  EXPECT_FALSE(cache.IsReadOnly);
}

}  // namespace
