/*
 * Checks the conversion between Lua values and nlohmann::json in both directions, through two
 * static functions bound as Demo.Json. Dump receives a Lua argument already converted to json and
 * returns its text; Parse returns a json value that the binding turns into Lua values, which short
 * script expressions then probe. Neither lambda converts by hand, so the expectations bear on the
 * conversion itself.
 */
#include "engine/lua/lua_json.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"

namespace {

using nlohmann::json;
using zr5::test::ErrorOf;
using zr5::test::Eval;

class LuaJsonTest : public ::testing::Test {
 protected:
  LuaJsonTest() {
    engine::LuaClass<Probe>(lua, "Demo.Json")
        .Static("Dump", [](const json& v) { return v.dump(); })
        .Static("Parse", [](std::string_view text) { return json::parse(text); });
  }
  struct Probe {};
  engine::LuaState lua;
};

// A table becomes an array only when its keys are exactly 1..n. One gap or one named key makes the
// whole table an object with its numbers written as text, so {1, 2, n = 2} yields "1", "2" and
// "n". nlohmann::json keeps object keys sorted, so the expected text does not depend on Lua's
// traversal order.
TEST_F(LuaJsonTest, LuaValuesBecomeJson) {
  struct Case {
    const char* lua;
    const char* json;
  } cases[] = {
      {"nil", "null"},
      {"true", "true"},
      {"12", "12"},
      {"-3", "-3"},
      {"2.5", "2.5"},
      {"2^53", "9007199254740992"},
      {"1e300", "1e+300"},
      {"'a\\0b'", "\"a\\u0000b\""},
      {"{}", "[]"},  // the keys 1..0: an empty list
      {"{'x', 'y', 3}", "[\"x\",\"y\",3]"},
      {"{[2] = 'b', [1] = 'a'}", "[\"a\",\"b\"]"},
      {"{[1] = 'a', [3] = 'c'}", "{\"1\":\"a\",\"3\":\"c\"}"},  // a hole: not a list
      {"{[0] = 'z'}", "{\"0\":\"z\"}"},
      {"{[1.5] = 'h'}", "{\"1.5\":\"h\"}"},
      {"{sid = 12, name = 'north', tags = {'new'}}", "{\"name\":\"north\",\"sid\":12,\"tags\":[\"new\"]}"},
      {"{1, 2, n = 2}", "{\"1\":1,\"2\":2,\"n\":2}"},
      {"{{}, {a = {}}}", "[[],{\"a\":[]}]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Eval<std::string>(lua, std::string("Demo.Json.Dump(") + c.lua + ")"), c.json) << c.lua;
}

// The loop wraps the first table 40 times, which makes 41 levels and is refused; the 30 wraps
// further down make 31 levels and convert, so the depth limit lies between them.
TEST_F(LuaJsonTest, ValuesWithoutJsonFormAreBadArguments) {
  const char* bad[] = {
      "print",
      "{f = print}",
      "{[true] = 1}",
      "{[{}] = 1}",
      "coroutine.create(function() end)",
      "(function() local t = {} t.self = t return t end)()",  // holds itself
      "(function() local t = {} for i = 1, 40 do t = {t} end return t end)()",
  };
  for (const char* value : bad)
    EXPECT_NE(ErrorOf(lua, std::string("Demo.Json.Dump(") + value + ")")
                  .find("bad argument #1 to 'Demo.Json.Dump'"),
              std::string::npos)
        << value;
  // Within the depth limit nesting converts.
  EXPECT_EQ(Eval<std::string>(lua,
                              "Demo.Json.Dump((function() local t = {} for i = 1, 30 do t = {t} end "
                              "return t end)()):sub(1, 4)"),
            "[[[[");
}

TEST_F(LuaJsonTest, JsonBecomesTables) {
  lua.DoString(R"(v = Demo.Json.Parse('{"a": [1, null, "x"], "b": {"c": true}, "n": null, "f": 0.5}'))");
  EXPECT_EQ(Eval<int>(lua, "v.a[1]"), 1);
  // The null leaves a hole at index 2 while "x" keeps index 3, so a script cannot rely on # for
  // the length of such a list.
  EXPECT_TRUE(Eval<bool>(lua, "v.a[2] == nil"));
  EXPECT_EQ(Eval<std::string>(lua, "v.a[3]"), "x");
  EXPECT_TRUE(Eval<bool>(lua, "v.b.c"));
  EXPECT_TRUE(Eval<bool>(lua, "v.n == nil"));
  EXPECT_DOUBLE_EQ(Eval<double>(lua, "v.f"), 0.5);
  EXPECT_TRUE(Eval<bool>(lua, "Demo.Json.Parse('null') == nil"));
  EXPECT_EQ(Eval<std::string>(lua, "Demo.Json.Dump(Demo.Json.Parse('[{\"k\":[2,3]}]'))"), "[{\"k\":[2,3]}]");
  // Deeper than the limit reads as nil instead of overflowing the stack.
  std::string deep(100, '[');
  deep += std::string(100, ']');
  lua.DoString("deep = Demo.Json.Parse('" + deep + "')");
  EXPECT_TRUE(Eval<bool>(lua, "type(deep) == 'table'"));
}

}  // namespace
