/*
 * Moves engine objects, bound instances, generic values and byte strings between C++ and Lua for
 * the LuaType conversions. Engine objects reuse one box through a weak cache keyed by instance id,
 * while other instances get a new box per push. Value conversion recurses through nested lists in
 * both directions. Metatables kept in the registry tell value types and marked bytes from plain
 * tables.
 */
#include "engine/lua/lua_stack.h"

#include <algorithm>
#include <limits>
#include <new>

#include "engine/log/log.h"
#include "engine/lua/lua_class.h"

namespace engine::lua_detail {
namespace {

// Registry key of the weak table from instance id to the box of that engine object.
const char kObjectCacheKey = 0;

// Leaves the cache on top, creating it on first use. Its weak values let a box be collected once
// no script holds it.
void PushObjectCache(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kObjectCacheKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<char*>(&kObjectCacheKey));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

Box* NewBox(lua_State* L, const ClassRecord* record) {
  void* memory = lua_newuserdata(L, sizeof(Box));
  // Constructed before the metatable is attached, so no metamethod can meet raw memory.
  Box* box = new (memory) Box();
  box->record = record;
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->metatable);
  lua_setmetatable(L, -2);
  return box;
}

// Depths 0 to 32 are accepted, so 33 nested lists pass and a 34th fails. This also ends the
// recursion on a table that contains itself.
constexpr int kMaxValueDepth = 32;

bool ToValueAt(lua_State* L, int index, Value& out, int depth);

template <typename T>
bool TryValueType(lua_State* L, int index, Value& out) {
  // Requires the metatable itself: a plain {x = 1, y = 2} is not taken for a Vector2 and, having
  // length 0, becomes an empty list.
  if (MatchMetatable(L, index, ValueLayout<T>::kRegistryKey) != 1) return false;
  typename LuaType<T>::Arg arg;
  if (!arg.Load(L, index)) return false;
  out = Value(arg.Get());
  return true;
}

// Only the array part counts: {10, {20}, k = 1} has length 2 and gives [10, [20]]. `out` is
// written after every element has converted, so a failure leaves it unchanged.
bool ToList(lua_State* L, int index, Value& out, int depth) {
  if (depth > kMaxValueDepth) return false;
  const auto n = static_cast<int>(lua_objlen(L, index));
  Value::List list(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    lua_rawgeti(L, index, k);
    const bool ok = ToValueAt(L, lua_gettop(L), list[static_cast<std::size_t>(k - 1)], depth + 1);
    lua_pop(L, 1);
    if (!ok) return false;
  }
  out = Value(std::move(list));
  return true;
}

bool ToValueAt(lua_State* L, int index, Value& out, int depth) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
      out = Value();
      return true;
    case LUA_TBOOLEAN:
      out = Value(lua_toboolean(L, index) != 0);
      return true;
    case LUA_TNUMBER:
      out = Value(static_cast<double>(lua_tonumber(L, index)));
      return true;
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      out = Value(std::string(s, n));
      return true;
    }
    case LUA_TTABLE:
      // ToList comes last because it does not look at metatables and would turn a vector into an
      // empty list.
      return TryValueType<Vector3>(L, index, out) || TryValueType<Vector2>(L, index, out) ||
             TryValueType<Vector4>(L, index, out) || TryValueType<Quaternion>(L, index, out) ||
             TryValueType<Color>(L, index, out) || ToList(L, index, out, depth);
    case LUA_TUSERDATA: {
      const Box* box = ToBox(L, index);
      // A Value refers to objects by Handle<Object>, so instances of other bound classes are
      // refused.
      if (!box || !box->record->type) return false;
      out = Value(Handle<Object>(static_cast<Object*>(box->Get())));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void* CastTo(const ClassRecord* from, const void* key, void* p) {
  // Each step converts the pointer as well as the record, since a base may lie at another address
  // within the object. For C derived from B derived from A, asking C for A applies two toBase
  // calls before the key matches.
  for (const ClassRecord* r = from; r && !r->type; r = r->base) {
    if (r->key == key) return p;
    if (!r->toBase) return nullptr;
    p = r->toBase(p);
  }
  return nullptr;
}

namespace {

// Pushes the box of a live engine object and returns it.
Box* PushObjectBox(lua_State* L, Object* object) {
  PushObjectCache(L);
  const int cache = lua_gettop(L);
  lua_rawgeti(L, cache, object->GetInstanceID());
  // An entry counts only if its box still refers to this very object. Reusing it keeps one
  // userdata per object, so scripts can compare objects with == and use them as table keys.
  if (Box* cached = ToBox(L, -1); cached && cached->Get() == object) {
    lua_remove(L, cache);
    return cached;
  }
  lua_pop(L, 1);
  ClassRecord* record = RecordOf(L, object->GetType());
  Box* box = NewBox(L, record);
  box->object = Handle<Object>(object);
  lua_pushvalue(L, -1);
  lua_rawseti(L, cache, object->GetInstanceID());
  lua_remove(L, cache);
  return box;
}

}  // namespace

void PushObject(lua_State* L, Object* object) {
  if (!object || !object->IsAlive()) {
    lua_pushnil(L);
    return;
  }
  PushObjectBox(L, object);
}

void PushSharedObject(lua_State* L, Object* object, std::shared_ptr<void> owner) {
  if (!object || !object->IsAlive()) {
    lua_pushnil(L);
    return;
  }
  Box* box = PushObjectBox(L, object);
  // The box is shared by later pushes, so the first owner stays and further ones are dropped.
  if (!box->owner) box->owner = std::move(owner);
}

void PushInstance(lua_State* L, const void* key, void* ptr, std::shared_ptr<void> owner,
                  std::size_t externalBytes) {
  Core* core = CoreOf(L);
  auto it = core->byKey.find(key);
  if (it == core->byKey.end()) {
    Log::Error("A C++ object of a class that is not bound to scripts reads as nil");
    lua_pushnil(L);
    return;
  }
  Box* box = NewBox(L, it->second);
  box->ptr = ptr;
  box->owner = std::move(owner);
  if (externalBytes == 0) return;
  // The collector paces itself by what scripts allocate; bytes the box keeps alive outside it count as
  // allocated, so that boxes holding much are collected as soon as they would be if they held it inside.
  core->externalBytes += externalBytes;
  if (core->externalBytes < kExternalStep) return;
  const std::size_t kib = core->externalBytes >> 10;
  // The remainder below 1 KiB is carried over: 100000 gathered bytes make a step of 97 KiB and
  // leave 672. The new box is already on the stack, so this step cannot collect it.
  core->externalBytes &= 1023;
  lua_gc(L, LUA_GCSTEP, static_cast<int>(std::min<std::size_t>(kib, std::numeric_limits<int>::max())));
}

std::string Describe(lua_State* L, int index) {
  if (const Box* box = ToBox(L, index)) return (box->Get() ? "" : "destroyed ") + box->record->name;
  if (lua_type(L, index) == LUA_TNONE) return "no value";
  return luaL_typename(L, index);
}

std::string ClassName(lua_State* L, const void* key) {
  Core* core = CoreOf(L);
  auto it = core->byKey.find(key);
  return it == core->byKey.end() ? "object" : it->second->name;
}

bool ToValue(lua_State* L, int index, Value& out) {
  // Made absolute because the conversion pushes values while reading: with five values on the
  // stack, -1 becomes 5. Pseudo-indices pass unchanged.
  const int absolute = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
  return ToValueAt(L, absolute, out, 0);
}

void PushValue(lua_State* L, const Value& value) {
  std::visit(
      [L](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          lua_pushnil(L);
        } else if constexpr (std::is_same_v<V, Handle<Object>>) {
          PushObject(L, v.Get());
        } else if constexpr (std::is_same_v<V, std::shared_ptr<const Value::List>>) {
          // A null list becomes an empty table. Empty elements are stored as nil, so [1, nil]
          // reads back with length 1.
          const auto n = v ? v->size() : 0;
          lua_createtable(L, static_cast<int>(n), 0);
          for (std::size_t k = 0; k < n; ++k) {
            PushValue(L, (*v)[k]);
            lua_rawseti(L, -2, static_cast<int>(k + 1));
          }
        } else {
          LuaType<V>::Push(L, v);
        }
      },
      value.Raw());
}

void PushValueMetatable(lua_State* L, const char* registryKey) {
  lua_getfield(L, LUA_REGISTRYINDEX, registryKey);
}

namespace {
constexpr const char* kMarkedBytesKey = "zr5.Bytes";
}  // namespace

bool ToByteArray(lua_State* L, int index, const char*& data, std::size_t& size) {
  // Tests the exact type because lua_tolstring would accept a number and change it to a string in
  // place.
  if (lua_type(L, index) == LUA_TSTRING) {
    data = lua_tolstring(L, index, &size);
    return true;
  }
  if (lua_type(L, index) != LUA_TTABLE || MatchMetatable(L, index, kMarkedBytesKey) != 1) return false;
  lua_rawgeti(L, index, 1);
  const bool ok = lua_type(L, -1) == LUA_TSTRING;
  // The table keeps the string alive after the pop.
  if (ok) data = lua_tolstring(L, -1, &size);
  lua_pop(L, 1);
  return ok;
}

void PushMarkedBytes(lua_State* L, std::string_view bytes) {
  lua_createtable(L, 1, 0);
  lua_pushlstring(L, bytes.data(), bytes.size());
  lua_rawseti(L, -2, 1);
  // The metatable is pushed either way, but filled only when this call created it.
  if (luaL_newmetatable(L, kMarkedBytesKey)) {
    lua_pushcfunction(L, [](lua_State* S) -> int {
      lua_rawgeti(S, 1, 1);
      return 1;
    });
    lua_setfield(L, -2, "__tostring");
    // Marked strings are values: scripts cannot change the metatable.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
}

namespace {

// Engine.Bytes(s): `s` marked as a byte array, for the byte-array form of a name that also takes a text.
int MarkBytes(lua_State* L) {
  const char* data = nullptr;
  std::size_t size = 0;
  // Marked bytes are accepted too, so marking twice gives a new table with the same bytes.
  if (!ToByteArray(L, 1, data, size)) return luaL_argerror(L, 1, "string expected");
  PushMarkedBytes(L, std::string_view(data, size));
  return 1;
}

}  // namespace

void RegisterMarkedBytes(lua_State* L) {
  PushPath(L, "Engine");
  lua_pushcfunction(L, &MarkBytes);
  lua_setfield(L, -2, "Bytes");
  lua_pop(L, 1);
}

// The three results let callers differ: TryValueType insists on 1, while the value types' Load
// rejects only -1 and so takes plain tables. An unregistered key reads as nil and never matches.
// The stack is left as it was.
int MatchMetatable(lua_State* L, int index, const char* registryKey) {
  if (!lua_getmetatable(L, index)) return 0;
  lua_getfield(L, LUA_REGISTRYINDEX, registryKey);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same ? 1 : -1;
}

}  // namespace engine::lua_detail
