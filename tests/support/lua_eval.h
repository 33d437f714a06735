#pragma once
// Test helpers for script states: the value of a Lua expression, and the message of a failing chunk.

#include <string>

#include "engine/lua/lua_state.h"

namespace zr5::test {

// The value of the Lua expression `expr`, converted to T (LuaError when it does not convert).
template <typename T>
T Eval(engine::LuaState& lua, const std::string& expr) {
  lua.DoString("function __zr5_eval() return " + expr + " end", "=eval");
  return lua.GetFunction("__zr5_eval").Call<T>();
}

// The message of the LuaError that running `code` raises; "no error" when it runs through.
inline std::string ErrorOf(engine::LuaState& lua, const std::string& code) {
  try {
    lua.DoString(code, "=test");
  } catch (const engine::LuaError& e) {
    return e.Message();
  }
  return "no error";
}

}  // namespace zr5::test
