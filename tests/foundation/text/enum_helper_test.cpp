/*
 * Describes two enums by hand-written member tables and checks that the helper lists their tags in
 * table order and caches each list under the enum's full name. The specialisations of EnumTags
 * must come before the first use of the helper with those enums.
 */
#include "foundation/text/enum_helper.h"

#include <gtest/gtest.h>

namespace Demo {
enum class Element { Fire, Plain, Water, Wind };
enum class Untagged { A, B };
}  // namespace Demo

template <>
struct Quillmore::EnumTags<Demo::Element> {
  static const EnumType& Type() {
    // std::nullopt means no tag, so Plain is left out of the list; an empty tag is still a tag, so
    // Wind adds "" to it.
    static const EnumType type{"Demo.Element",
                               {{"Fire", EnumTagAttribute("fire")},
                                {"Plain", std::nullopt},
                                {"Water", EnumTagAttribute("water")},
                                {"Wind", EnumTagAttribute("")}}};
    return type;
  }
};

template <>
struct Quillmore::EnumTags<Demo::Untagged> {
  static const EnumType& Type() {
    static const EnumType type{"Demo.Untagged", {{"A", std::nullopt}, {"B", std::nullopt}}};
    return type;
  }
};

namespace Quillmore {
namespace {

TEST(EnumHelperTest, TagsOfTaggedMembersInDeclarationOrder) {
  EXPECT_EQ(EnumHelper::GetEnumTag<Demo::Element>(), (std::vector<std::string>{"fire", "water", ""}));
  EXPECT_TRUE(EnumHelper::GetEnumTag<Demo::Untagged>().empty());
  EXPECT_EQ(EnumTagAttribute("x").Tag(), "x");
}

TEST(EnumHelperTest, LaterCallsGiveTheCachedListItselfKeyedByFullName) {
  const std::vector<std::string>& first = EnumHelper::GetEnumTag<Demo::Element>();
  // Caching a second type must not move the first list, or the reference held above would dangle.
  EXPECT_EQ(&EnumHelper::GetEnumTag<Demo::Untagged>(), &EnumHelper::GetEnumTag<Demo::Untagged>());
  EXPECT_EQ(&EnumHelper::GetEnumTag<Demo::Element>(), &first) << "other types added meanwhile";
  // The cache is by full name: another table under the same name gets the stored list.
  const EnumType lookalike{"Demo.Element", {{"Other", EnumTagAttribute("other")}}};
  // The name is found in the cache, so the tag "other" never reaches the result.
  EXPECT_EQ(&EnumHelper::GetEnumTag(lookalike), &first);
  EXPECT_EQ(first, (std::vector<std::string>{"fire", "water", ""}));
}

}  // namespace
}  // namespace Quillmore
