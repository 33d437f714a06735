#include "engine/core/json.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

std::string Nested(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(OutsideJsonTest, NestingIsBoundedBeforeParsing) {
  struct Case {
    std::string text;
    bool within;
  };
  const Case cases[] = {
      {"", true},
      {"5", true},
      {Nested(64), true},
      {Nested(65), false},
      {R"({"a": {"b": [1, {"c": []}]}})", true},
      // Brackets inside strings, escaped quotes included, are text.
      {R"(["[[[[", "\"[[[[[", "\\"])", true},
      {R"({"k": ")" + std::string(100, '{') + R"("})", true},
      // Closing brackets beyond the opened ones cannot hide depth that follows.
      {"]]]]" + Nested(65), false},
      {R"({"version": )" + Nested(100000) + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(JsonDepthWithin(c.text, 64), c.within);
    if (!c.within) {
      EXPECT_TRUE(ParseOutsideJson(c.text).is_discarded());
    }
  }
  EXPECT_EQ(ParseOutsideJson(Nested(64)).dump(), Nested(64));
  EXPECT_TRUE(ParseOutsideJson("{\"a\": ").is_discarded());
  EXPECT_EQ(ParseOutsideJson(R"({"a": "[{"})")["a"], "[{");
}

}  // namespace
}  // namespace engine
