/*
 * Converts between values on a Lua stack and nlohmann::json trees. Towards JSON, ToJson fixes the
 * index, then ToJsonAt handles single values and hands tables to TableToJson, which calls ToJsonAt
 * for their elements. Failure travels back up as false, and `out` may then hold a partly built
 * value. Towards Lua, PushJsonAt recurses by itself and cannot report failure: what it does not
 * convert becomes nil.
 */
#include "engine/lua/lua_json.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace engine::lua_detail {
namespace {

// The outermost value has depth 0. The limit is also what ends the recursion for a table that
// holds itself.
constexpr int kMaxJsonDepth = 32;

bool ToJsonAt(lua_State* L, int index, nlohmann::json& out, int depth);

// Whether the key at the top of the stack is a whole number of 1 or more; `k` is then its value.
bool ArrayKey(lua_State* L, lua_Number& k) {
  if (lua_type(L, -1) != LUA_TNUMBER) return false;
  k = lua_tonumber(L, -1);
  // The upper bound is 2^53, past which a double no longer tells neighbouring whole numbers apart.
  // NaN fails the first comparison.
  return k >= 1 && k == std::floor(k) && k < 9007199254740992.0;
}

// `index` must be absolute, since the pushes here would shift what a relative one means.
bool TableToJson(lua_State* L, int index, nlohmann::json& out, int depth) {
  if (depth > kMaxJsonDepth || !lua_checkstack(L, 4)) return false;
  // First pass: are the keys exactly 1..n?
  std::size_t count = 0;
  lua_Number highest = 0;
  bool array = true;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    // Only the value goes: ArrayKey and the next lua_next both need the key on top.
    lua_pop(L, 1);
    const int keyType = lua_type(L, -1);
    if (keyType != LUA_TNUMBER && keyType != LUA_TSTRING) {
      lua_pop(L, 1);
      return false;
    }
    lua_Number k = 0;
    if (array && ArrayKey(L, k)) {
      ++count;
      if (k > highest) highest = k;
    } else {
      array = false;
    }
  }
  // Keys in a table are distinct, so n whole keys from 1 up whose highest is n are exactly 1..n.
  // Keys 1, 2, 4 give count 3 but highest 4, hence an object.
  if (array && static_cast<lua_Number>(count) == highest) {
    out = nlohmann::json::array();
    for (std::size_t k = 1; k <= count; ++k) {
      lua_rawgeti(L, index, static_cast<int>(k));
      nlohmann::json element;
      const bool ok = ToJsonAt(L, lua_gettop(L), element, depth + 1);
      lua_pop(L, 1);
      if (!ok) return false;
      out.push_back(std::move(element));
    }
    return true;
  }
  out = nlohmann::json::object();
  lua_pushnil(L);
  while (lua_next(L, index)) {
    nlohmann::json value;
    if (!ToJsonAt(L, lua_gettop(L), value, depth + 1)) {
      lua_pop(L, 2);
      return false;
    }
    lua_pop(L, 1);
    // The key's text from a copy: converting the key itself in place would confuse lua_next.
    lua_pushvalue(L, -1);
    std::size_t n = 0;
    const char* key = lua_tolstring(L, -1, &n);
    // The number key 1 and the string key "1" both land on "1"; the one visited later wins.
    out[std::string(key, n)] = std::move(value);
    lua_pop(L, 1);
  }
  return true;
}

bool ToJsonAt(lua_State* L, int index, nlohmann::json& out, int depth) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
      out = nullptr;
      return true;
    case LUA_TBOOLEAN:
      out = lua_toboolean(L, index) != 0;
      return true;
    case LUA_TNUMBER: {
      const double d = lua_tonumber(L, index);
      // The range is half open because 2^63 itself does not fit an int64, while -2^63 does. So 3.0
      // becomes the integer 3, and 2.5, NaN and infinities stay floating point.
      if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        out = static_cast<std::int64_t>(d);
      else
        out = d;
      return true;
    }
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      out = std::string(s, n);
      return true;
    }
    case LUA_TTABLE:
      return TableToJson(L, index, out, depth);
    default:
      return false;
  }
}

// Leaves one value on the stack on each path, which the rawset and rawseti of the enclosing level
// rely on.
void PushJsonAt(lua_State* L, const nlohmann::json& value, int depth) {
  using Type = nlohmann::json::value_t;
  if (depth > kMaxJsonDepth || !lua_checkstack(L, 3)) {
    lua_pushnil(L);
    return;
  }
  switch (value.type()) {
    case Type::boolean:
      lua_pushboolean(L, value.get<bool>());
      return;
    case Type::number_integer:
      lua_pushnumber(L, static_cast<lua_Number>(value.get<std::int64_t>()));
      return;
    case Type::number_unsigned:
      lua_pushnumber(L, static_cast<lua_Number>(value.get<std::uint64_t>()));
      return;
    case Type::number_float:
      lua_pushnumber(L, value.get<double>());
      return;
    case Type::string: {
      const auto& s = value.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case Type::array: {
      lua_createtable(L, static_cast<int>(value.size()), 0);
      int k = 0;
      for (const auto& element : value) {
        // Nulls are counted too, so later elements keep their position: [1,null,3] fills keys 1
        // and 3, which ToJson would turn into an object.
        ++k;
        if (element.is_null()) continue;
        PushJsonAt(L, element, depth + 1);
        lua_rawseti(L, -2, k);
      }
      return;
    }
    case Type::object: {
      lua_createtable(L, 0, static_cast<int>(value.size()));
      for (const auto& [key, element] : value.items()) {
        if (element.is_null()) continue;
        lua_pushlstring(L, key.data(), key.size());
        PushJsonAt(L, element, depth + 1);
        lua_rawset(L, -3);
      }
      return;
    }
    default:
      lua_pushnil(L);
      return;
  }
}

}  // namespace

bool ToJson(lua_State* L, int index, nlohmann::json& out) {
  // With 5 values on the stack, -1 becomes 5; the registry index and the pseudo-indices below it
  // stay as they are.
  const int absolute = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
  const int top = lua_gettop(L);
  const bool ok = ToJsonAt(L, absolute, out, 0);
  lua_settop(L, top);
  return ok;
}

void PushJson(lua_State* L, const nlohmann::json& value) {
  PushJsonAt(L, value, 0);
}

}  // namespace engine::lua_detail
