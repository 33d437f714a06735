#include "resources/cache/arc_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The frequent-list operations the adaptive cache uses, with the LFU cache's rules: a use counts and
// re-sorts by count, eviction walks from the least-used end and spares the key just used.
template <typename K, typename V>
class TestLfu {
 public:
  explicit TestLfu(std::int32_t capacity) : capacity_(capacity) {}

  V GetNode(const K& key) {
    auto it = Find(key);
    if (it == linked_.end()) return V{};
    V value = it->value;
    Add(key, value);
    return value;
  }
  void Add(const K& key, V value) {
    auto it = Find(key);
    if (it != linked_.end()) {
      Entry entry = *it;
      ++entry.count;
      linked_.erase(it);
      linked_.insert(linked_.begin(), entry);
      std::stable_sort(linked_.begin(), linked_.end(),
                       [](const Entry& a, const Entry& b) { return a.count > b.count; });
    } else {
      linked_.insert(linked_.begin(), Entry{key, std::move(value), 1});
    }
    for (std::size_t i = linked_.size(); i-- > 0 && Count() > capacity_;) {
      if (linked_[i].key != key) linked_.erase(linked_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  bool Remove(const K& key) {
    auto it = Find(key);
    if (it == linked_.end()) return false;
    linked_.erase(it);
    return true;
  }
  bool Full() const { return Count() >= capacity_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(linked_.size()); }
  std::int32_t CapacityMax() const { return capacity_; }
  void SetCapacityMax(std::int32_t capacity) {
    capacity_ = capacity;
    while (Count() > capacity_) linked_.pop_back();
  }
  std::string ToString() const {
    std::string text;
    for (const auto& entry : linked_) text += fmt::format("key :{0} / {1}\r\n", entry.key, entry.value);
    return text;
  }

 private:
  struct Entry {
    K key;
    V value;
    int count;
  };
  typename std::vector<Entry>::iterator Find(const K& key) {
    return std::find_if(linked_.begin(), linked_.end(), [&](const Entry& e) { return e.key == key; });
  }
  std::int32_t capacity_;
  std::vector<Entry> linked_;
};

using Arc = ARCCache<std::string, std::string, TestLfu<std::string, std::string>>;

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

}  // namespace
