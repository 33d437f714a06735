/*
 * Exercises C++ handles to Lua functions and tables: calling them, turning them into std::function
 * delegates, reading and writing fields, and what is left of them after a release or after the
 * state closes. The fixture loads a few global script functions, and the tests fetch them by name
 * and watch their effects through globals such as clicks and opened. Failures come in two kinds: a
 * direct call or a look-up that raises a Lua error throws LuaError, while a delegate whose
 * function is gone quietly does nothing. Several tests also check that the Lua stack is empty
 * again afterwards.
 */
#include "engine/lua/lua_ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/lua/lua_class.h"
#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"

namespace {

using engine::LuaError;
using engine::LuaFunction;
using engine::LuaState;
using engine::LuaTable;

// A C++ side that keeps script callbacks as delegates.
struct Button {
  std::function<void(int)> onClick;
  std::function<std::string(std::string)> format;
  // Calling an empty std::function throws std::bad_function_call, so the check lets a button
  // without a callback be clicked. Setting onClick to nil from a script leads back to this empty
  // state.
  void Click(int times) const {
    if (onClick) onClick(times);
  }
};

class LuaRefTest : public ::testing::Test {
 protected:
  LuaRefTest() {
    lua.DoString(R"(
      clicks = 0
      function add(a, b) return a + b end
      function count(n) clicks = clicks + n end
      function greet(name) return "hi " .. name end
      function fail(what) local t = nil; return t[what] end
      function nothing() end
      Game = { Ui = { Open = function(name) opened = name end } }
    )",
                 "@setup.lua");
  }
  LuaState lua;
};

TEST_F(LuaRefTest, CallsConvertArgumentsAndTheFirstResult) {
  EXPECT_EQ(lua.GetFunction("add").Call<int>(2, 40), 42);
  EXPECT_EQ(lua.GetFunction("greet").Call<std::string>("bob"), "hi bob");
  // GetFunction follows a dotted path through nested tables. Call without a type argument ignores
  // results, so the effect is read from the global opened.
  lua.GetFunction("Game.Ui.Open").Call(std::string("bag"));
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "opened"), "bag");
  try {
    // A function that returns nothing counts as returning nil, which has no int form. The message
    // spells out the range of int because that is the type asked for.
    lua.GetFunction("nothing").Call<int>();
    FAIL() << "a missing result converts to nothing";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(),
              "the script function returned nil where number from -2147483648 to 2147483647 was expected");
  }
}

TEST_F(LuaRefTest, ALuaErrorReachesCppWithItsMessageAndTraceback) {
  try {
    lua.GetFunction("fail").Call("key");
    FAIL() << "no error";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "setup.lua:6: attempt to index local 't' (a nil value)");
    EXPECT_EQ(e.Traceback().rfind("stack traceback:", 0), 0u) << e.Traceback();
    EXPECT_NE(e.Traceback().find("setup.lua:6: in function"), std::string::npos) << e.Traceback();
    EXPECT_EQ(std::string(e.what()), e.Message() + "\n" + e.Traceback());
  }
  // error() with a table: the message says what it was.
  lua.DoString("function throwTable() error({}) end");
  try {
    lua.GetFunction("throwTable").Call();
  } catch (const LuaError& e) {
    EXPECT_EQ(e.Message(), "(error object is a table value)");
  }
  // The state is usable afterwards and the stack is balanced.
  EXPECT_EQ(lua_gettop(lua.L()), 0);
  EXPECT_EQ(lua.GetFunction("add").Call<int>(1, 1), 2);
}

TEST_F(LuaRefTest, DelegatesDoNothingOnceReleasedOrOnceTheStateIsClosed) {
  LuaFunction count = lua.GetFunction("count");
  auto onClick = count.ToDelegate<void(int)>();
  auto greet = lua.GetFunction("greet").ToDelegate<std::string(std::string)>();
  onClick(2);
  EXPECT_EQ(zr5::test::Eval<int>(lua, "clicks"), 2);

  // Copies share one underlying reference, so releasing any of them ends them all. The delegate
  // then ignores onClick(5) and clicks stays at 2, but a direct Call on the handle throws. The
  // greet delegate has its own reference and keeps working until Close.
  LuaFunction copy = count;
  copy.Release();  // every copy, and the delegate's, is released
  EXPECT_FALSE(count.IsAlive());
  onClick(5);
  EXPECT_EQ(zr5::test::Eval<int>(lua, "clicks"), 2);
  EXPECT_THROW(count.Call(1), LuaError);

  EXPECT_EQ(greet("al"), "hi al");
  lua.Close();
  EXPECT_EQ(greet("al"), "");  // nothing happens; R{} comes back
}

TEST_F(LuaRefTest, ScriptFunctionsBecomeDelegateParameters) {
  engine::LuaClass<Button>(lua, "Demo.Button")
      .Constructor<>()
      .Field("onClick", &Button::onClick)
      .Method("SetFormat",
              [](Button& b, std::function<std::string(std::string)> f) { b.format = std::move(f); })
      .Method("Click", &Button::Click);
  // Points at the same object the script holds in the global b, so later assignments through b are
  // visible here.
  Button* button = nullptr;
  lua.DoString(R"(
    b = Demo.Button.New()
    b.onClick = count
    b:SetFormat(function(s) return "[" .. s .. "]" end)
    b:Click(3)
  )");
  button = zr5::test::Eval<Button*>(lua, "b");
  EXPECT_EQ(zr5::test::Eval<int>(lua, "clicks"), 3);
  EXPECT_EQ(button->format("x"), "[x]");
  lua.DoString("b.onClick = nil");
  EXPECT_FALSE(button->onClick);
  // A Lua error inside a delegate reaches its C++ caller.
  lua.DoString("b.onClick = fail");
  EXPECT_THROW(button->Click(1), LuaError);
}

TEST_F(LuaRefTest, TablesAndReferences) {
  lua.DoString(R"(
    Base = { kind = "base" }
    Base.__index = Base
    function Base.Name(self) return self.kind end
    item = setmetatable({ count = 2 }, Base)
  )");
  LuaTable item = lua.GetTable("item");
  ASSERT_TRUE(item);
  EXPECT_EQ(item.Get<int>("count"), 2);
  EXPECT_EQ(item.Get<std::string>("kind"), "base");  // through the metatable
  // The field exists, but "base" has no int form, so the result is empty rather than an exception;
  // only an error raised by Lua throws.
  EXPECT_EQ(item.Get<int>("kind"), std::nullopt);
  // GetFunction finds Name through the metatable too, but it does not bind the table: item must be
  // passed as self.
  EXPECT_EQ(item.GetFunction("Name").Call<std::string>(item), "base");
  EXPECT_FALSE(item.GetFunction("missing"));
  // Equality compares the table referred to, not the handle, so two handles obtained in different
  // ways are equal.
  EXPECT_TRUE(item.GetMetatable() == lua.GetTable("Base"));
  EXPECT_FALSE(item.GetMetatable() == item);
  item.Set("count", 7);
  EXPECT_EQ(zr5::test::Eval<int>(lua, "item.count"), 7);
  // The item has only named fields and no element 1, so it reads as an empty list instead of
  // failing.
  EXPECT_EQ(item.As<std::vector<int>>(), std::vector<int>{});
  lua.DoString("list = {1, 2, 3}");
  EXPECT_EQ(lua.GetTable("list").As<std::vector<int>>(), (std::vector<int>{1, 2, 3}));

  // A metamethod's error throws from the look-up.
  lua.DoString("trap = setmetatable({}, { __index = function() error('no reading') end })");
  EXPECT_THROW(lua.GetTable("trap").Get<int>("x"), LuaError);
  EXPECT_EQ(lua_gettop(lua.L()), 0);

  // Handles may outlive the state: they turn false and their look-ups come back empty.
  lua.Close();
  EXPECT_FALSE(item);
  EXPECT_EQ(item.Get<int>("count"), std::nullopt);
}

}  // namespace
