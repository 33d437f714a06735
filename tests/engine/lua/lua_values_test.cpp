/*
 * Checks how math values, maps and queues cross between C++ and Lua. The fixture binds a small
 * class into a fresh state, scripts work on the values as tables, and Eval converts results back
 * to C++ for comparison. Crossings copy, so editing a table read from a field leaves the object
 * alone until a whole table is assigned to that field. Input that does not fit raises a Lua error
 * instead of being partly applied.
 */
#include "engine/lua/lua_values.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/lua/lua_class.h"
#include "engine/lua/lua_state.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "support/lua_eval.h"

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using zr5::test::Eval;

// A plain C++ object whose members Lua reads and writes through the binding below.
struct Mover {
  Vector3 position;
  Quaternion rotation = Quaternion::Identity;
  Color tint = Color::White;
};

// GoogleTest constructs the fixture anew for each TEST_F, so the class is bound every time and
// globals from one test cannot reach another.
class LuaValuesTest : public ::testing::Test {
 protected:
  LuaValuesTest() {
    engine::LuaClass<Mover>(lua, "Demo.Mover")
        .Constructor<>()
        .Field("position", &Mover::position)
        .Field("rotation", &Mover::rotation)
        .Field("tint", &Mover::tint)
        .Method("Move", [](Mover& m, const Vector3& by) { m.position += by; });
  }
  engine::LuaState lua;
};

TEST_F(LuaValuesTest, ValuesAreTablesWithFieldsAndTheEnginesArithmetic) {
  // Each result is compared as text. Plain numbers print without decimals, so the length of (3, 4,
  // 0) is "5", while vectors print one decimal. Lerp with t = 2 stops at the end value, and
  // multiplying a colour by 0.5 halves its alpha too.
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"tostring(Vector3.New(1, 2, 3) + Vector3.One)", "(2.0, 3.0, 4.0)"},
      {"tostring(Vector3.New(1, 2, 3) - Vector3.New(1, 1, 1))", "(0.0, 1.0, 2.0)"},
      {"tostring(2 * Vector3.New(1, 2, 3) / 4)", "(0.5, 1.0, 1.5)"},
      {"tostring(-Vector2.New(1, -2))", "(-1.0, 2.0)"},
      {"Vector3.New(3, 4, 0):Magnitude()", "5"},
      {"Vector3.Dot(Vector3.Right, Vector3.Up)", "0"},
      {"tostring(Vector3.Cross(Vector3.Right, Vector3.Up))", "(0.0, 0.0, 1.0)"},
      {"Vector3.Distance(Vector3.Zero, Vector3.New(0, 0, 2))", "2"},
      {"tostring(Vector3.Lerp(Vector3.Zero, Vector3.New(10, 0, 0), 2))", "(10.0, 0.0, 0.0)"},
      {"Vector3.New(1, 2) == Vector3.New(1, 2, 0.000001)", "true"},  // the engine's approximate ==
      {"Vector3.New(1, 2).z", "0"},
      {"tostring(Quaternion.Euler(0, 90, 0) * Vector3.Forward)", "(1.0, 0.0, 0.0)"},
      {"Quaternion.Euler(0, 90, 0) * Quaternion.Euler(0, -90, 0) == Quaternion.Identity", "true"},
      {"tostring(Quaternion.Euler(Vector3.New(0, 90, 0)):EulerAngles())", "(0.0, 90.0, 0.0)"},
      {"tostring(Color.New(1, 0.5, 0) * 0.5)", "RGBA(0.500, 0.250, 0.000, 0.500)"},
      {"Color.New(1, 1, 1).a", "1"},
      {"tostring(Color.Lerp(Color.Black, Color.White, 0.5))", "RGBA(0.500, 0.500, 0.500, 1.000)"},
      {"tostring(Vector4.New(1, 2, 3, 4) + Vector4.One)", "(2.0, 3.0, 4.0, 5.0)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Eval<std::string>(lua, "tostring(" + std::string(c.expr) + ")"), c.expected) << c.expr;

  // Single precision, as in C++.
  EXPECT_EQ(Eval<float>(lua, "Vector3.New(0.1, 0.2, 0.3):Magnitude()"),
            Vector3(0.1f, 0.2f, 0.3f).Magnitude());
  // Out results: angle and axis.
  lua.DoString("angle, axis = Quaternion.AngleAxis(30, Vector3.Up):ToAngleAxis()");
  EXPECT_NEAR(Eval<float>(lua, "angle"), 30.0f, 1e-4f);
  EXPECT_EQ(Eval<Vector3>(lua, "axis"), Vector3::Up);
}

TEST_F(LuaValuesTest, CrossingsCopyAndConstantsAreFresh) {
  // m.position starts at zero and only Move changes it, giving (1, 2, 3); if p were a live
  // reference, x would end at 6. v is (3, 0, 4) divided by its length 5, and it keeps that value
  // because w is a clone.
  lua.DoString(R"(
    m = Demo.Mover.New()
    p = m.position
    p.x = 5                      -- a copy: the object is unchanged
    m:Move({x = 1, y = 2, z = 3}) -- a plain table with number fields is a Vector3
    Vector3.Zero.x = 9           -- constants are new tables each time
    v = Vector3.New(3, 0, 4); v:Normalize()
    w = v:Clone(); w:Set(7, 8, 9)
    m.tint = Color.Red
  )");
  EXPECT_EQ(Eval<Vector3>(lua, "m.position"), Vector3(1, 2, 3));
  // A shared Zero table would still hold the 9 written by the script.
  EXPECT_EQ(Eval<float>(lua, "Vector3.Zero.x"), 0.0f);
  EXPECT_EQ(Eval<Vector3>(lua, "v"), Vector3(0.6f, 0, 0.8f));
  EXPECT_EQ(Eval<Vector3>(lua, "w"), Vector3(7, 8, 9));
  EXPECT_EQ(Eval<Color>(lua, "m.tint"), Color::Red);
  // Values read from a C++ field and values made in Lua share one metatable, so the same operators
  // and methods work on both.
  EXPECT_TRUE(Eval<bool>(lua, "getmetatable(m.position) == getmetatable(Vector3.New())"));

  // A value of another type, or a plain table missing a field, does not fit.
  EXPECT_EQ(zr5::test::ErrorOf(lua, "m:Move(Vector2.New(1, 2))"),
            "test:1: bad argument #2 to 'Demo.Mover.Move' (Vector3 expected, got table)");
  EXPECT_EQ(zr5::test::ErrorOf(lua, "m:Move({x = 1, y = 2})"),
            "test:1: bad argument #2 to 'Demo.Mover.Move' (Vector3 expected, got table)");
}

}  // namespace

namespace {

// Members that hold maps and queues, as panel records and managers do.
struct Registry {
  std::map<std::string, int> counts;
  std::unordered_map<int, std::string> names;
  std::deque<std::string> queue;
  // Handles let an entry outlive its object: the key stays in the map, but Lua reads nil for it.
  std::map<std::string, engine::Handle<engine::SceneObject>> objects;
};

TEST_F(LuaValuesTest, MapsAndQueuesCrossAsTables) {
  engine::LuaClass<Registry>(lua, "Demo.Registry")
      .Constructor<>()
      .Field("counts", &Registry::counts)
      .Field("names", &Registry::names)
      .Field("queue", &Registry::queue)
      .Field("objects", &Registry::objects);
  // Passed to Lua by pointer further down, so the script's global r is this very object and
  // assignments to its fields land here.
  Registry r;
  r.counts = {{"a", 1}, {"b", 2}};
  r.names = {{7, "seven"}};
  r.queue = {"first", "second"};
  engine::SceneObject* kept = engine::SceneObject::Create("kept");
  engine::SceneObject* gone = engine::SceneObject::Create("gone");
  r.objects = {{"kept", kept}, {"gone", gone}};
  // Destroyed after the map was filled, which leaves a stale handle under "gone".
  engine::DestroyImmediate(gone);
  // Stores its argument in a global so that later snippets can reach the object.
  lua.DoString("function Keep(x) r = x end", "=keep");
  lua.GetFunction("Keep").Call(&r);
  // Lua counts the queue from 1, so r.queue[1] is the deque's front. The length operator binds
  // tighter than .., which joins 2 and "first".
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"r.counts.a + r.counts.b", "3"},
      {"r.names[7]", "seven"},
      {"#r.queue .. r.queue[1]", "2first"},
      {"r.objects.kept ~= nil", "true"},
      {"tostring(r.objects.gone)", "nil"},
      // A copy: changing the table leaves the member alone.
      {"(function() local c = r.counts c.a = 9 return r.counts.a end)()", "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Eval<std::string>(lua, "tostring(" + std::string(c.expr) + ")"), c.expected) << c.expr;

  // Assignment replaces the container and does not merge: a and b vanish from counts, and names
  // ends with two entries, not three with the old key 7.
  lua.DoString("r.counts = {x = 5} r.queue = {'p', 'q', 'r'} r.names = {[1] = 'one', [2] = 'two'}", "=set");
  EXPECT_EQ(r.counts, (std::map<std::string, int>{{"x", 5}}));
  EXPECT_EQ(r.queue, (std::deque<std::string>{"p", "q", "r"}));
  EXPECT_EQ(r.names.size(), 2u);
  // A key or value that does not fit refuses the whole table and keeps the member.
  EXPECT_NE(zr5::test::ErrorOf(lua, "r.counts = {x = 'text'}"), "no error");
  // The map's keys are ints, so a string key cannot be converted.
  EXPECT_NE(zr5::test::ErrorOf(lua, "r.names = {key = 'one'}"), "no error");
  EXPECT_EQ(r.counts, (std::map<std::string, int>{{"x", 5}}));
  // Reads the member back through Lua too: the refused assignment left the single entry x = 5.
  EXPECT_EQ(
      Eval<int>(lua, "(function() local n = 0 for k, v in pairs(r.counts) do n = n + v end return n end)()"),
      5);
}

}  // namespace
