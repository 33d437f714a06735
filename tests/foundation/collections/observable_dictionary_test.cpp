/*
 * Checks a keyed collection that reports additions and removals to handlers, and a read-only view
 * laid over a plain std::map. The fixture attaches one recorder to both events; each record holds
 * the pair plus the count and membership visible during the call, which tells a test whether the
 * handler ran before or after the change. The tests without the fixture cover a dictionary with no
 * handlers, one whose handler throws, and the view, whose reads follow its source map and whose
 * attempted writes throw.
 */
#include "foundation/collections/observable_dictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/error.h"

namespace Quillmore {
namespace {

using Dict = ObservableDictionary<int, std::string>;

// What the handlers saw: the pair, and the dictionary's state at that moment.
struct Seen {
  std::string event;
  int key;
  std::string value;
  int count;
  bool contains;
};

class ObservableDictionaryTest : public ::testing::Test {
 protected:
  ObservableDictionaryTest() {
    d.ItemAdd.Add([this](const Dict& sender, const EventArgs<Dict::Pair>& e) { Record("add", sender, e); });
    d.ItemRemove.Add(
        [this](const Dict& sender, const EventArgs<Dict::Pair>& e) { Record("remove", sender, e); });
  }
  void Record(const char* event, const Dict& sender, const EventArgs<Dict::Pair>& e) {
    // Compares addresses, so a handler given a copy of the dictionary would fail here.
    EXPECT_EQ(&sender, &d);
    // Count and membership are read during the call, because d may have changed again by the time
    // a test looks at the record.
    seen.push_back({event, e.Data.first, e.Data.second, sender.Count(), sender.ContainsKey(e.Data.first)});
  }

  Dict d;
  std::vector<Seen> seen;
};

TEST_F(ObservableDictionaryTest, OnlyNewKeysRaiseAnAddition) {
  d.Set(5, "a");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event, "add");
  EXPECT_EQ(seen[0].key, 5);
  EXPECT_EQ(seen[0].value, "a");
  EXPECT_EQ(seen[0].count, 1) << "the handler runs after the change";
  d.Set(5, "b");
  EXPECT_EQ(seen.size(), 1u) << "a replacement raises nothing";
  EXPECT_EQ(d[5], "b");
  EXPECT_EQ(d.Get(9), "") << "an absent key reads as the empty value";
}

TEST_F(ObservableDictionaryTest, RemoveRaisesWithTheStoredValue) {
  d.Set(5, "b");
  // Drops the addition recorded by Set, so that index 0 below is the removal.
  seen.clear();
  EXPECT_FALSE(d.Remove(7));
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(d.Remove(5));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event, "remove");
  EXPECT_EQ(seen[0].value, "b");
  EXPECT_FALSE(seen[0].contains);
}

TEST_F(ObservableDictionaryTest, ClearRaisesARemovalPerEntryAfterEmptying) {
  d.Set(3, "c");
  d.Set(1, "a");
  d.Set(2, "b");
  const auto keysBefore = d.Keys();
  seen.clear();
  d.Clear();
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.event, "remove");
    // Zero in each record means the whole dictionary was emptied before the first handler ran;
    // removing and raising one by one would give 2, 1, 0.
    EXPECT_EQ(s.count, 0);
  }
  // The keys went in as 3, 1, 2, but the removals come in key order, so index 0 is key 1 and index
  // 2 is key 3 with "c".
  EXPECT_EQ(seen[0].key, 1);
  EXPECT_EQ(seen[2].value, "c");
  EXPECT_EQ(d.Count(), 0);
  // A view taken before the Clear still shows the old entries; a new one is empty.
  EXPECT_EQ(std::vector<int>(keysBefore.begin(), keysBefore.end()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.Values().Count(), 0u);
}

TEST(ObservableDictionaryPlainTest, WithoutHandlersAndThroughItsViews) {
  ObservableDictionary<int, int> d;
  d.Set(1, 10);
  d.Set(2, 20);
  int v = -1;
  EXPECT_TRUE(d.TryGetValue(2, v));
  EXPECT_EQ(v, 20);
  EXPECT_FALSE(d.TryGetValue(3, v));
  // A failed lookup still writes its output: v held 20 and becomes 0, the empty value of an int.
  EXPECT_EQ(v, 0);
  EXPECT_EQ(d[3], 0);
  const auto values = d.Values();
  d.Set(3, 30);  // views are live
  EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{10, 20, 30}));
  int sum = 0;
  for (const auto& [key, value] : d) sum += key + value;
  // The keys give 1 + 2 + 3 = 6 and the values 10 + 20 + 30 = 60.
  EXPECT_EQ(sum, 66);
}

TEST(ObservableDictionaryPlainTest, AThrowingHandlerLeavesTheChangeMade) {
  ObservableDictionary<int, int> d;
  d.ItemAdd.Add([](const auto&, const auto&) { throw std::runtime_error("handler"); });
  // The exception passes out through Set, yet the entry is already stored and is not rolled back.
  EXPECT_THROW(d.Set(1, 1), std::runtime_error);
  EXPECT_TRUE(d.ContainsKey(1));
}

TEST(ReadOnlyDictionaryTest, ReadsThroughAndRefusesEveryChange) {
  std::map<int, std::string> source{{1, "a"}, {2, "b"}};
  ReadOnlyDictionary<int, std::string> view(source);
  EXPECT_EQ(view[1], "a");
  EXPECT_THROW(view[9], std::out_of_range) << "an absent key fails as it fails in the wrapped map";
  EXPECT_TRUE(view.IsReadOnly());
  EXPECT_TRUE(view.Contains({2, "b"}));
  // Contains compares the whole pair: key 2 exists, but its value is "b".
  EXPECT_FALSE(view.Contains({2, "a"}));

  using Write = void (*)(ReadOnlyDictionary<int, std::string>&);
  // Lambdas without captures convert to the plain function pointer, so one loop can try every
  // write, with Add and Remove in both their key and their pair form.
  const Write writes[] = {
      [](auto& v) { v.Set(3, "c"); }, [](auto& v) { v.Add(3, "c"); },
      [](auto& v) { v.Remove(1); },   [](auto& v) { v.Add(std::pair<int, std::string>(3, "c")); },
      [](auto& v) { v.Clear(); },     [](auto& v) { v.Remove(std::pair<int, std::string>(1, "a")); },
  };
  for (Write write : writes) {
    try {
      write(view);
      ADD_FAILURE() << "a write went through";
    } catch (const engine::NotSupportedError& e) {
      EXPECT_STREQ(e.what(), "This dictionary is read-only");
    }
  }
  // The exceptions came before the source map was touched, so it still holds its two entries.
  EXPECT_EQ(source.size(), 2u);

  source[3] = "c";  // the owner's changes show through
  EXPECT_EQ(view.Count(), 3);
  EXPECT_EQ(view.Keys(), (std::vector<int>{1, 2, 3}));
  std::string got;
  EXPECT_TRUE(view.TryGetValue(3, got));
  EXPECT_EQ(got, "c");

  std::vector<std::pair<int, std::string>> array(4);
  // Three entries starting at index 1 fill slots 1 to 3 of the four. Starting at 2 they would need
  // a fifth slot, and 9 lies past the end, so both of those calls throw.
  view.CopyTo(array, 1);
  EXPECT_EQ(array[1], (std::pair<int, std::string>(1, "a")));
  EXPECT_EQ(array[3], (std::pair<int, std::string>(3, "c")));
  EXPECT_THROW(view.CopyTo(array, 2), engine::ArgumentError);
  EXPECT_THROW(view.CopyTo(array, 9), engine::ArgumentError);
}

}  // namespace
}  // namespace Quillmore
