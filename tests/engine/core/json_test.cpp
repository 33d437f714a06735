#include "engine/core/json.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/error.h"

namespace engine {
namespace {

using nlohmann::json;

std::string Nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// A value nested `depth` arrays deep, built without recursion.
json NestedValue(std::size_t depth) {
  json root = json::array();
  json* at = &root;
  for (std::size_t i = 1; i < depth; ++i) {
    at->push_back(json::array());
    at = &at->back();
  }
  return root;
}

class JsonTest : public ::testing::Test {
 protected:
  void TearDown() override { JsonSettings::Reset(); }
};

TEST_F(JsonTest, TheTextFormOfEachKindOfValue) {
  const struct {
    json value;
    std::optional<std::string> text;
  } cases[] = {
      {nullptr, std::nullopt},
      {"12", "12"},
      {"", ""},
      {" a b ", " a b "},
      {12, "12"},
      {-7, "-7"},
      {18446744073709551615u, "18446744073709551615"},
      {12.0, "12"},  // readers that hand every number over as a double show a whole one without fraction
      {-3.0, "-3"},
      {2147483647.0, "2147483647"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e20, "1e+20"},
      {true, "true"},
      {false, "false"},
      {json::array({1, "a"}), R"([1,"a"])"},
      {json{{"k", 12.0}}, R"({"k":12.0})"},  // inside a container a value keeps its JSON text
      {json::array(), "[]"},
      {json::object(), "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonTextForm(c.value), c.text) << c.value.dump();
}

TEST_F(JsonTest, OutsideTextIsParsedWithinTheDepthLimit) {
  const struct {
    std::string text;
    bool parsed;
  } cases[] = {
      {R"({"a": [1, 2, {"b": null}]})", true},
      {"12", true},
      {R"("text")", true},
      {Nested(64), true},
      {Nested(65), false},
      {"[" + Nested(62, R"({"a": 1})") + "]", true},
      {"[" + Nested(63, R"({"a": 1})") + "]", false},
      // Brackets inside strings, escaped quotes included, do not nest.
      {R"(["[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"[[[["])", true},
      {Nested(3, R"("\\")"), true},
      {"", false},
      {"{", false},
      {"<html>maintenance</html>", false},
      {R"({"a": 1} trailing)", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseOutsideJson(c.text).has_value(), c.parsed) << c.text.substr(0, 80);
}

TEST_F(JsonTest, TheDepthLimitIsASetting) {
  EXPECT_EQ(JsonSettings::Get().maxDepth, 64);
  JsonSettings::Set({.maxDepth = 2});
  EXPECT_TRUE(ParseOutsideJson(R"({"a": [1]})"));
  EXPECT_FALSE(ParseOutsideJson(R"({"a": [[1]]})"));
  EXPECT_EQ(JsonTextForm(json::parse("[[1]]")), "[[1]]");
  EXPECT_EQ(JsonTextForm(json::parse("[[[1]]]")), std::nullopt);
  EXPECT_EQ(JsonTextForm(json::parse("12.0")), "12") << "plain values have no depth";
  JsonSettings::Set({.maxDepth = 0});
  EXPECT_TRUE(ParseOutsideJson("7"));
  EXPECT_FALSE(ParseOutsideJson("[]"));
}

TEST_F(JsonTest, DepthIsMeasuredWithoutRecursion) {
  EXPECT_FALSE(JsonDeeperThan(json(1), 0));
  EXPECT_TRUE(JsonDeeperThan(json::array(), 0));
  EXPECT_FALSE(JsonDeeperThan(json::array(), 1));
  const json wide = json::parse(R"([1, {"a": [2, [3]]}, []])");
  EXPECT_FALSE(JsonDeeperThan(wide, 4));
  EXPECT_TRUE(JsonDeeperThan(wide, 3));
  EXPECT_FALSE(JsonDeeperThan(NestedValue(64), 64));
  EXPECT_TRUE(JsonDeeperThan(NestedValue(65), 64));
}

// 100,000 levels would overflow the stack of any recursive reader or writer; here they are refused, the
// text by one pass over it and the value by looking no deeper than the limit.
TEST_F(JsonTest, HostileNestingIsRefusedWithoutOverflowingTheStack) {
  constexpr std::size_t kDepth = 100'000;
  EXPECT_FALSE(ParseOutsideJson(Nested(kDepth)));
  EXPECT_FALSE(ParseOutsideJson(R"({"serverlist": )" + Nested(kDepth) + "}"));
  EXPECT_FALSE(ParseOutsideJson(std::string(kDepth, '{')));
  json deep = NestedValue(kDepth);
  EXPECT_TRUE(JsonDeeperThan(deep, 64));
  EXPECT_EQ(JsonTextForm(deep), std::nullopt);
  json holder = json::object();
  holder["k"] = std::move(deep);  // moved, not copied: a copy would recurse
  EXPECT_EQ(JsonTextForm(holder), std::nullopt);
}

TEST_F(JsonTest, OwnFormatsRefuseWhatTheParserRefusesAndWhatNestsTooDeeply) {
  EXPECT_EQ(ParseJson(R"({"a": 1})", "Template \"x\"")["a"], 1);
  EXPECT_EQ(ParseJson(Nested(64), "Template \"x\"").size(), 1u);
  const struct {
    std::string text;
    const char* refusal;
  } cases[] = {
      {"{", "Template \"x\" is not JSON: "},
      // Numbers beyond a double: the parser's out_of_range, a refusal like any other (12 bytes).
      {R"({"a":222e2222})", "Template \"x\" is not JSON: "},
      {"[-1e400]", "Template \"x\" is not JSON: "},
      {Nested(65), "Template \"x\" nests deeper than 64 levels"},
      {R"({"children": [)" + Nested(100'000) + "]}", "Template \"x\" nests deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    try {
      ParseJson(c.text, "Template \"x\"");
      ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.refusal)) << e.what();
    }
  }
  // Outside JSON refuses the same numbers.
  EXPECT_FALSE(ParseOutsideJson(R"({"a":222e2222})"));
}

}  // namespace
}  // namespace engine
