#pragma once
// JSON values across the script boundary (include beside lua_state.h where a bound function takes or gives
// an nlohmann::json):
//
//   Lua                                   JSON
//   nil                                   null
//   boolean, string                       boolean, string
//   number                                integer when it is whole and within 64 bits, else floating point
//   table with the keys 1..n (n >= 0)     array (so an empty table is an empty array)
//   other table                           object; number keys become their decimal text
//
// A table with keys of other kinds, a value that is none of the above (a function, a userdata), or a table
// nested more than 32 deep (or holding itself) does not convert. JSON handed to scripts becomes tables the
// same way; a null inside an object or array leaves its key out, as nil cannot be stored in a table, and
// values nested more than 32 deep read as nil.

#include <lua.hpp>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/lua/lua_stack.h"

namespace engine {

namespace lua_detail {
bool ToJson(lua_State* L, int index, nlohmann::json& out);
void PushJson(lua_State* L, const nlohmann::json& value);
}  // namespace lua_detail

template <>
struct LuaType<nlohmann::json> {
  static constexpr bool kValue = true;
  static constexpr LuaArgReach kReach = LuaArgReach::Any;
  static void Push(lua_State* L, const nlohmann::json& value) { lua_detail::PushJson(L, value); }
  struct Arg {
    nlohmann::json v;
    bool Load(lua_State* L, int i) { return lua_detail::ToJson(L, i, v); }
    const nlohmann::json& Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return "JSON value (nil, boolean, number, string or table)"; }
};

}  // namespace engine
