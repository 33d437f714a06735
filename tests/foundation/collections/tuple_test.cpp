/*
 * Checks a tuple of one to seven items: how Create deduces the item types, how ToString renders
 * them, and that the items stay writable. ToString joins the texts of the items with a comma and a
 * blank inside braces, and a nested tuple goes through the same path.
 */
#include "foundation/collections/tuple.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/math/vector.h"

namespace {

TEST(TupleTest, CreateKeepsTheItemsInOrder) {
  auto pair = Tuple<>::Create(1, std::string("two"));
  static_assert(std::is_same_v<decltype(pair), Tuple<int, std::string>>);
  EXPECT_EQ(pair.Item1, 1);
  EXPECT_EQ(pair.Item2, "two");
  auto seven = Tuple<>::Create(1, 2.5f, "three", 'c', true, 6L, engine::Vector2(7, 8));
  static_assert(std::is_same_v<decltype(seven.Item3), std::string>);  // a literal is held as a text
  EXPECT_EQ(seven.Item7, engine::Vector2(7, 8));
}

TEST(TupleTest, ToStringUsesBracesAndTheItemsTexts) {
  EXPECT_EQ(Tuple<>::Create(1, 2).ToString(), "{1, 2}");
  EXPECT_EQ(Tuple<>::Create(7).ToString(), "{7}");
  EXPECT_EQ(Tuple<>::Create(1, 2, 3).ToString(), "{1, 2, 3}");
  EXPECT_EQ(Tuple<>::Create(1, 2, 3, 4).ToString(), "{1, 2, 3, 4}");
  EXPECT_EQ(Tuple<>::Create(1, 2, 3, 4, 5).ToString(), "{1, 2, 3, 4, 5}");
  EXPECT_EQ(Tuple<>::Create(1, 2, 3, 4, 5, 6).ToString(), "{1, 2, 3, 4, 5, 6}");
  // Each item type has its own text form: a bool prints as True, a float without needless zeros,
  // and vector components with at least one decimal.
  EXPECT_EQ(Tuple<>::Create("a", 0.5f, true, 'x', -3, 2.25, engine::Vector3(1, 2, 3)).ToString(),
            "{a, 0.5, True, x, -3, 2.25, (1.0, 2.0, 3.0)}");
  // Nested tuples print with their own braces.
  EXPECT_EQ(Tuple<>::Create(Tuple<>::Create(1, 2), 3).ToString(), "{{1, 2}, 3}");
}

TEST(TupleTest, EmptyItemsPrintAsNothing) {
  EXPECT_EQ(Tuple<std::shared_ptr<int>>().ToString(), "{}");
  EXPECT_EQ(Tuple<std::string>().ToString(), "{}");
  // Both items print as nothing, so only the separator between them remains.
  EXPECT_EQ((Tuple<std::optional<int>, const char*>().ToString()), "{, }");
  EXPECT_EQ(Tuple<int>().ToString(), "{0}");  // a number's empty value is 0
}

TEST(TupleTest, ItemsCanBeChangedAfterCreation) {
  auto t = Tuple<>::Create(std::string("before"));
  t.Item1 = "after";
  EXPECT_EQ(t.ToString(), "{after}");
  // Without arguments the items start at their empty values, which is why Item1 prints as 0 though
  // only Item2 is set.
  Tuple<int, int> copy;
  copy.Item2 = 5;
  EXPECT_EQ(copy.ToString(), "{0, 5}");
}

}  // namespace
