/*
 * Checks a lazily produced sequence that can be walked many times, and the coroutine generator
 * behind each walk. The sequence holds a factory and calls it for every walk, so a walk starts
 * from the beginning and owns its generator. The counters passed to the test generator show when
 * its body runs and when its frame is destroyed.
 */
#include "foundation/collections/sequence.h"

#include <gtest/gtest.h>

#include <ranges>
#include <stdexcept>
#include <vector>

namespace foundation {
namespace {

static_assert(std::ranges::input_range<Sequence<int>>);

template <typename T>
std::vector<T> Walk(const Sequence<T>& sequence) {
  std::vector<T> out;
  for (const T& x : sequence) out.push_back(x);
  return out;
}

// Counts how many walks are alive, so the test can see abandoned walks released.
Generator<int> Count(int n, int* alive, int* steps) {
  ++*alive;
  // The destructor runs when the coroutine's frame goes away, whether the loop finished or the
  // walk was dropped at a co_yield.
  struct Leave {
    int* alive;
    ~Leave() { --*alive; }
  } leave{alive};
  for (int i = 0; i < n; ++i) {
    ++*steps;
    co_yield i;
  }
}

TEST(SequenceTest, EveryWalkStartsAgain) {
  int alive = 0, steps = 0;
  Sequence<int> counts([&] { return Count(3, &alive, &steps); });
  EXPECT_EQ(Walk(counts), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Walk(counts), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(Walk(Sequence<int>()), std::vector<int>());
}

TEST(SequenceTest, AnAbandonedWalkIsReleasedAndStepsNoFurther) {
  int alive = 0, steps = 0;
  Sequence<int> counts([&] { return Count(100, &alive, &steps); });
  for (int i : counts) {
    EXPECT_EQ(alive, 1);
    if (i == 1) break;
  }
  EXPECT_EQ(alive, 0);
  // Only 0 and 1 were produced; the break comes before a third step, so the other 98 values are
  // never computed.
  EXPECT_EQ(steps, 2);
}

TEST(SequenceTest, GeneratorIsAnEnumerator) {
  int alive = 0, steps = 0;
  Generator<int> walk = Count(2, &alive, &steps);
  EXPECT_EQ(steps, 0);  // nothing runs before the first step
  ASSERT_TRUE(walk.MoveNext());
  EXPECT_EQ(walk.Current(), 0);
  ASSERT_TRUE(walk.MoveNext());
  EXPECT_EQ(walk.Current(), 1);
  EXPECT_FALSE(walk.MoveNext());
  // Stepping again after the end is allowed and keeps answering false.
  EXPECT_FALSE(walk.MoveNext());
}

Generator<int> Failing() {
  co_yield 1;
  throw std::runtime_error("broken");
}

TEST(SequenceTest, WhatTheWalkThrowsReachesTheWalker) {
  Sequence<int> failing([] { return Failing(); });
  std::vector<int> seen;
  EXPECT_THROW(
      {
        for (int i : failing) seen.push_back(i);
      },
      std::runtime_error);
  // The value yielded before the throw had already reached the loop body.
  EXPECT_EQ(seen, std::vector<int>{1});
}

}  // namespace
}  // namespace foundation
