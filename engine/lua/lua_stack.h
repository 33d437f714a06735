#pragma once
// How C++ values cross into Lua and back. LuaType<T>::Push puts a value on the stack; LuaType<T>::Arg
// reads one: Load(L, index) says whether the Lua value fits T, Get() then gives it. The binder, function
// references and delegates all convert through here.
//
//   Lua                       C++
//   nil                       nullptr, empty Handle / std::function / LuaRef
//   boolean                   bool
//   number                    integers (truncated; out of range does not fit), floating point, enums
//   string                    std::string, std::string_view, const char*; byte arrays
//                             (std::vector<std::uint8_t>, std::span<const std::uint8_t>)
//   Engine.Bytes(s)           byte arrays only (see below)
//   table {x = 1, y = 2...}   Vector2, Vector3, Vector4, Quaternion, Color (see lua_values.h)
//   table {1, 2, ...}         std::vector<T>, std::deque<T>
//   table {k = v, ...}        std::map<K, V>, std::unordered_map<K, V> (every key and value must fit)
//   userdata                  bound classes: T&, T*, std::shared_ptr<T>, T by value; engine objects
//                             as T* or Handle<T> (nil once destroyed), or std::shared_ptr<T> when
//                             scripts share the object's ownership (assets, objects made by New)
//   function                  LuaFunction, std::function<R(A...)> (a delegate; see lua_ref.h)
//   any                       LuaRef, engine::Value
//
// Byte arrays: a plain Lua string is both a text and a byte array, so where a text overload and a
// byte-array overload share a name the plain string takes the text one (bind it first). Scripts reach the
// byte-array form with the marked byte string Engine.Bytes(s), which no text parameter takes.
//
// A non-const reference parameter of a value type (int&, std::string&, Vector3&...) is an out result:
// scripts do not pass it, and its final value is returned after the function's own result.

#include <lua.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "engine/lua/detail/lua_core.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

template <typename T, typename = void>
struct LuaType;

// What a parameter type takes besides values of its own kind; the binder tries the overloads whose
// parameters reach less first (lua_class.h). A LuaType states kReach when it takes more than its own kind.
enum class LuaArgReach {
  Own,       // its own Lua type only (a number, a string, an object of the class...)
  OwnOrNil,  // that or nil (optional values, pointers, handles, shared objects, functions)
  Any,       // any value (LuaRef, engine::Value, JSON)
};
template <typename T>
constexpr LuaArgReach ReachOf() {
  if constexpr (requires { LuaType<T>::kReach; })
    return LuaType<T>::kReach;
  else
    return LuaArgReach::Own;
}

namespace lua_detail {

// Identity of a bound C++ class: engine objects by their type description, other classes by an address
// of their own.
template <typename T>
const void* ClassKey() {
  if constexpr (std::is_base_of_v<Object, T>) {
    return &T::StaticType();
  } else {
    static const char key = 0;
    return &key;
  }
}

// `p`, an object of the record's class (not an engine object), as the class `key`; null when it is not one.
void* CastTo(const ClassRecord* from, const void* key, void* p);

// Whether the value at `index` is an object of class T or one derived from it; `out` is then the object,
// or null when it is an engine object that has been destroyed. Always inline: it is the self check of
// every method call.
template <typename T>
[[gnu::always_inline]] inline bool ToInstance(lua_State* L, int index, T*& out) {
  using U = std::remove_const_t<T>;
  out = nullptr;
  const Box* box = ToBox(L, index);
  if (!box) return false;
  const ClassRecord* record = box->record;
  if constexpr (std::is_base_of_v<Object, U>) {
    if (!record->type || (record->key != ClassKey<U>() && !record->type->IsA(U::StaticType()))) return false;
    out = static_cast<U*>(box->object.Get());
  } else {
    void* p = record->key == ClassKey<U>() ? box->ptr : CastTo(record, ClassKey<U>(), box->ptr);
    if (!p) return false;
    out = static_cast<U*>(p);
  }
  return true;
}

// Engine objects: the box of the object's most derived bound class (the same userdata every time);
// nil for null or destroyed objects.
void PushObject(lua_State* L, Object* object);
// The same box, which from then on also shares the object's ownership through `owner` (the object then
// lives at least as long as the userdata).
void PushSharedObject(lua_State* L, Object* object, std::shared_ptr<void> owner);
// Other classes: a box of class `key` for `ptr`, owning it through `owner` when that is set. Pushes nil
// and logs an error when the class is not bound. `externalBytes` (what the object keeps alive outside the
// box) advance the collector as if scripts had allocated them.
void PushInstance(lua_State* L, const void* key, void* ptr, std::shared_ptr<void> owner,
                  std::size_t externalBytes = 0);
// External bytes gathered before they advance the collector.
inline constexpr std::size_t kExternalStep = 64 * 1024;

// For messages: what the value at `index` is ("number", "Quillmore.IniFile", "destroyed Demo.Spinner").
std::string Describe(lua_State* L, int index);
// The bound name of class `key`, or "object" when it is not bound.
std::string ClassName(lua_State* L, const void* key);

bool ToValue(lua_State* L, int index, Value& out);
void PushValue(lua_State* L, const Value& value);

// Value types as tables: their fields in order and their script name.
template <typename T>
struct ValueLayout;
template <>
struct ValueLayout<Vector2> {
  static constexpr const char* kName = "Vector2";
  static constexpr const char* kRegistryKey = "zr5.Vector2";
  static constexpr std::array<float Vector2::*, 2> kFields{&Vector2::x, &Vector2::y};
  static constexpr std::array<const char*, 2> kFieldNames{"x", "y"};
};
template <>
struct ValueLayout<Vector3> {
  static constexpr const char* kName = "Vector3";
  static constexpr const char* kRegistryKey = "zr5.Vector3";
  static constexpr std::array<float Vector3::*, 3> kFields{&Vector3::x, &Vector3::y, &Vector3::z};
  static constexpr std::array<const char*, 3> kFieldNames{"x", "y", "z"};
};
template <>
struct ValueLayout<Vector4> {
  static constexpr const char* kName = "Vector4";
  static constexpr const char* kRegistryKey = "zr5.Vector4";
  static constexpr std::array<float Vector4::*, 4> kFields{&Vector4::x, &Vector4::y, &Vector4::z,
                                                           &Vector4::w};
  static constexpr std::array<const char*, 4> kFieldNames{"x", "y", "z", "w"};
};
template <>
struct ValueLayout<Quaternion> {
  static constexpr const char* kName = "Quaternion";
  static constexpr const char* kRegistryKey = "zr5.Quaternion";
  static constexpr std::array<float Quaternion::*, 4> kFields{&Quaternion::x, &Quaternion::y, &Quaternion::z,
                                                              &Quaternion::w};
  static constexpr std::array<const char*, 4> kFieldNames{"x", "y", "z", "w"};
};
template <>
struct ValueLayout<Color> {
  static constexpr const char* kName = "Color";
  static constexpr const char* kRegistryKey = "zr5.Color";
  static constexpr std::array<float Color::*, 4> kFields{&Color::r, &Color::g, &Color::b, &Color::a};
  static constexpr std::array<const char*, 4> kFieldNames{"r", "g", "b", "a"};
};

// Pushes the instance metatable of the value type registered under `registryKey`.
void PushValueMetatable(lua_State* L, const char* registryKey);
// Whether the table at `index` has that metatable (1), none (0) or another one (-1).
int MatchMetatable(lua_State* L, int index, const char* registryKey);

// The bytes of a plain Lua string or of a marked byte string (Engine.Bytes) at `index`; false for
// anything else. The data stays valid while the value is on the stack.
bool ToByteArray(lua_State* L, int index, const char*& data, std::size_t& size);
// Pushes `bytes` as a marked byte string.
void PushMarkedBytes(lua_State* L, std::string_view bytes);
// Makes Engine.Bytes; every state has it.
void RegisterMarkedBytes(lua_State* L);

// Converted by value both ways (and so out results when taken by non-const reference).
template <typename T>
concept IsValueType = !std::is_base_of_v<Object, T> && requires {
  LuaType<T>::kValue;
}
&&LuaType<T>::kValue;
// Scripts see the object itself: engine objects and bound classes.
template <typename T>
concept IsObjectType = std::is_base_of_v<Object, T> || requires {
  LuaType<T>::kBound;
};

}  // namespace lua_detail

// A bound class taken or handed over by value (the primary template): scripts get their own copy.
template <typename T, typename>
struct LuaType {
  static_assert(std::is_class_v<T>, "no Lua conversion for this type");
  static_assert(!std::is_base_of_v<Object, T>, "engine objects cross as T* or Handle<T>");
  static constexpr bool kValue = false;
  static constexpr bool kBound = true;
  static void Push(lua_State* L, T value) {
    auto owned = std::make_shared<T>(std::move(value));
    lua_detail::PushInstance(L, lua_detail::ClassKey<T>(), owned.get(), owned);
  }
  struct Arg {
    T* p = nullptr;
    bool Load(lua_State* L, int i) { return lua_detail::ToInstance(L, i, p) && p; }
    T& Get() { return *p; }
  };
  static std::string Expected(lua_State* L) { return lua_detail::ClassName(L, lua_detail::ClassKey<T>()); }
};

template <>
struct LuaType<bool> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, bool b) { lua_pushboolean(L, b); }
  struct Arg {
    bool v = false;
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TBOOLEAN) return false;
      v = lua_toboolean(L, i) != 0;
      return true;
    }
    bool Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return "boolean"; }
};

template <typename T>
struct LuaType<T,
               std::enable_if_t<(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, T x) { lua_pushnumber(L, static_cast<lua_Number>(x)); }
  struct Arg {
    T v{};
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TNUMBER) return false;
      const lua_Number d = lua_tonumber(L, i);
      if constexpr (std::is_enum_v<T>) {
        return LoadInteger<std::underlying_type_t<T>>(d);
      } else if constexpr (std::is_integral_v<T>) {
        return LoadInteger<T>(d);
      } else {
        v = static_cast<T>(d);
        return true;
      }
    }
    T Get() const { return v; }

   private:
    // Truncated towards zero; a value outside the integer's range does not fit. The bounds are powers of
    // two (or 0), exact as doubles. Above lo - 1 truncates into the range; for 64-bit integers lo - 1
    // rounds back to lo, which must still fit.
    template <typename I>
    bool LoadInteger(lua_Number d) {
      constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
      constexpr double hi = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
      if (!((d > lo - 1.0 || d == lo) && d < hi)) return false;
      v = static_cast<T>(static_cast<I>(d));
      return true;
    }
  };
  static std::string Expected(lua_State*) {
    if constexpr (std::is_integral_v<T>) {
      return "number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
             std::to_string(std::numeric_limits<T>::max());
    } else {
      return "number";
    }
  }
};

template <>
struct LuaType<std::string> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
  struct Arg {
    std::string v;
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TSTRING) return false;
      std::size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      v.assign(s, n);
      return true;
    }
    std::string& Get() { return v; }
  };
  static std::string Expected(lua_State*) { return "string"; }
};

// An optional value: nil when empty, and nil from scripts reads as empty.
template <typename T>
struct LuaType<std::optional<T>> {
  static constexpr bool kValue = true;
  static constexpr LuaArgReach kReach = LuaArgReach::OwnOrNil;
  static void Push(lua_State* L, const std::optional<T>& o) {
    if (o)
      LuaType<T>::Push(L, *o);
    else
      lua_pushnil(L);
  }
  struct Arg {
    std::optional<T> v;
    bool Load(lua_State* L, int i) {
      if (lua_isnoneornil(L, i)) return true;
      typename LuaType<T>::Arg inner;
      if (!inner.Load(L, i)) return false;
      v = inner.Get();
      return true;
    }
    std::optional<T>& Get() { return v; }
  };
  static std::string Expected(lua_State* L) { return LuaType<T>::Expected(L) + " or nil"; }
};

// Views into a Lua string stay valid while the call that received them runs.
template <>
struct LuaType<std::string_view> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
  struct Arg {
    std::string_view v;
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TSTRING) return false;
      std::size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      v = std::string_view(s, n);
      return true;
    }
    std::string_view Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return "string"; }
};

template <>
struct LuaType<const char*> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, const char* s) {
    if (s)
      lua_pushstring(L, s);
    else
      lua_pushnil(L);
  }
  struct Arg {
    const char* v = nullptr;
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TSTRING) return false;
      v = lua_tostring(L, i);
      return true;
    }
    const char* Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return "string"; }
};

// Byte arrays are Lua strings both ways.
template <>
struct LuaType<std::vector<std::uint8_t>> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, const std::vector<std::uint8_t>& b) {
    lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
  }
  struct Arg {
    std::vector<std::uint8_t> v;
    bool Load(lua_State* L, int i) {
      const char* s = nullptr;
      std::size_t n = 0;
      if (!lua_detail::ToByteArray(L, i, s, n)) return false;
      v.assign(reinterpret_cast<const std::uint8_t*>(s), reinterpret_cast<const std::uint8_t*>(s) + n);
      return true;
    }
    std::vector<std::uint8_t>& Get() { return v; }
  };
  static std::string Expected(lua_State*) { return "string"; }
};

template <>
struct LuaType<std::span<const std::uint8_t>> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, std::span<const std::uint8_t> b) {
    lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
  }
  struct Arg {
    std::span<const std::uint8_t> v;
    bool Load(lua_State* L, int i) {
      const char* s = nullptr;
      std::size_t n = 0;
      if (!lua_detail::ToByteArray(L, i, s, n)) return false;
      v = {reinterpret_cast<const std::uint8_t*>(s), n};
      return true;
    }
    std::span<const std::uint8_t> Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return "string"; }
};

// Lists are array tables, indexed from 1.
template <typename E>
struct LuaType<std::vector<E>, std::enable_if_t<!std::is_same_v<E, std::uint8_t>>> {
  static_assert(!std::is_same_v<E, std::string_view>, "list elements must own their data");
  static constexpr bool kValue = true;
  static void Push(lua_State* L, const std::vector<E>& xs) {
    lua_createtable(L, static_cast<int>(xs.size()), 0);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      LuaType<E>::Push(L, xs[k]);
      lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
  }
  struct Arg {
    std::vector<E> v;
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TTABLE) return false;
      const int t = i > 0 ? i : lua_gettop(L) + i + 1;
      const auto n = static_cast<int>(lua_objlen(L, t));
      v.clear();
      v.reserve(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) {
        lua_rawgeti(L, t, k);
        typename LuaType<E>::Arg element;
        const bool ok = element.Load(L, -1);
        if (ok) v.push_back(element.Get());
        lua_pop(L, 1);
        if (!ok) return false;
      }
      return true;
    }
    std::vector<E>& Get() { return v; }
  };
  static std::string Expected(lua_State* L) { return "list of " + LuaType<E>::Expected(L); }
};

// Queues read as lists too (front first); scripts hand them over as array tables.
template <typename E>
struct LuaType<std::deque<E>> {
  static constexpr bool kValue = true;
  static void Push(lua_State* L, const std::deque<E>& xs) {
    lua_createtable(L, static_cast<int>(xs.size()), 0);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      LuaType<E>::Push(L, xs[k]);
      lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
  }
  struct Arg {
    std::deque<E> v;
    bool Load(lua_State* L, int i) {
      typename LuaType<std::vector<E>>::Arg list;
      if (!list.Load(L, i)) return false;
      v.assign(list.Get().begin(), list.Get().end());
      return true;
    }
    std::deque<E>& Get() { return v; }
  };
  static std::string Expected(lua_State* L) { return "list of " + LuaType<E>::Expected(L); }
};

namespace lua_detail {
// Maps are tables keyed by their keys: pushed whole as a copy, read back from any table whose every key
// and value fit.
template <typename M>
struct MapType {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static constexpr bool kValue = true;
  static void Push(lua_State* L, const M& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [key, value] : m) {
      LuaType<K>::Push(L, key);
      LuaType<V>::Push(L, value);
      lua_rawset(L, -3);
    }
  }
  struct Arg {
    M v;
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TTABLE) return false;
      const int t = i > 0 ? i : lua_gettop(L) + i + 1;
      v.clear();
      lua_pushnil(L);
      while (lua_next(L, t) != 0) {
        // The key is read from a copy: converting it in place would derail lua_next.
        lua_pushvalue(L, -2);
        typename LuaType<K>::Arg key;
        typename LuaType<V>::Arg value;
        const bool ok = key.Load(L, -1) && value.Load(L, -2);
        if (ok) v.insert_or_assign(K(key.Get()), V(value.Get()));
        lua_pop(L, 2);
        if (!ok) {
          lua_pop(L, 1);
          return false;
        }
      }
      return true;
    }
    M& Get() { return v; }
  };
  static std::string Expected(lua_State* L) {
    return "map of " + LuaType<K>::Expected(L) + " to " + LuaType<V>::Expected(L);
  }
};
}  // namespace lua_detail

template <typename K, typename V, typename C, typename A>
struct LuaType<std::map<K, V, C, A>> : lua_detail::MapType<std::map<K, V, C, A>> {};
template <typename K, typename V, typename H, typename E, typename A>
struct LuaType<std::unordered_map<K, V, H, E, A>> : lua_detail::MapType<std::unordered_map<K, V, H, E, A>> {};

template <typename T>
struct LuaType<T, std::void_t<decltype(lua_detail::ValueLayout<T>::kName)>> {
  using Layout = lua_detail::ValueLayout<T>;
  static constexpr bool kValue = true;
  static void Push(lua_State* L, const T& v) {
    lua_createtable(L, 0, static_cast<int>(Layout::kFields.size()));
    for (std::size_t k = 0; k < Layout::kFields.size(); ++k) {
      lua_pushnumber(L, v.*Layout::kFields[k]);
      lua_setfield(L, -2, Layout::kFieldNames[k]);
    }
    lua_detail::PushValueMetatable(L, Layout::kRegistryKey);
    lua_setmetatable(L, -2);
  }
  // A table with the type's metatable, or a plain table whose fields are all numbers ({x = 1, y = 2}).
  struct Arg {
    T v{};
    bool Load(lua_State* L, int i) {
      if (lua_type(L, i) != LUA_TTABLE) return false;
      const int t = i > 0 ? i : lua_gettop(L) + i + 1;
      if (lua_detail::MatchMetatable(L, t, Layout::kRegistryKey) < 0) return false;
      for (std::size_t k = 0; k < Layout::kFields.size(); ++k) {
        lua_getfield(L, t, Layout::kFieldNames[k]);
        const bool number = lua_type(L, -1) == LUA_TNUMBER;
        v.*Layout::kFields[k] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        if (!number) return false;
      }
      return true;
    }
    const T& Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return Layout::kName; }
};

template <>
struct LuaType<Value> {
  static constexpr bool kValue = true;
  static constexpr LuaArgReach kReach = LuaArgReach::Any;
  static void Push(lua_State* L, const Value& v) { lua_detail::PushValue(L, v); }
  struct Arg {
    Value v;
    bool Load(lua_State* L, int i) { return lua_detail::ToValue(L, i, v); }
    const Value& Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return "value"; }
};

// Engine objects by handle: nil once destroyed, both ways.
template <typename T>
struct LuaType<Handle<T>> {
  static constexpr bool kValue = false;
  static constexpr LuaArgReach kReach = LuaArgReach::OwnOrNil;
  static void Push(lua_State* L, const Handle<T>& h) { lua_detail::PushObject(L, h.Get()); }
  struct Arg {
    T* p = nullptr;
    bool Load(lua_State* L, int i) { return lua_isnil(L, i) || lua_detail::ToInstance(L, i, p); }
    Handle<T> Get() const { return Handle<T>(p); }
  };
  static std::string Expected(lua_State* L) { return lua_detail::ClassName(L, lua_detail::ClassKey<T>()); }
};

// Pointers: engine objects as handles; other bound classes borrowed, so the object must outlive the state
// or at least every script that holds it. nil is the null pointer.
template <typename T>
struct LuaType<T*, std::enable_if_t<std::is_class_v<T>>> {
  using U = std::remove_const_t<T>;
  static constexpr bool kValue = false;
  static constexpr LuaArgReach kReach = LuaArgReach::OwnOrNil;
  static void Push(lua_State* L, T* p) {
    if constexpr (std::is_base_of_v<Object, U>) {
      lua_detail::PushObject(L, const_cast<U*>(p));
    } else if (p) {
      lua_detail::PushInstance(L, lua_detail::ClassKey<U>(), const_cast<U*>(p), nullptr);
    } else {
      lua_pushnil(L);
    }
  }
  struct Arg {
    T* p = nullptr;
    bool Load(lua_State* L, int i) { return lua_isnil(L, i) || lua_detail::ToInstance(L, i, p); }
    T* Get() const { return p; }
  };
  static std::string Expected(lua_State* L) { return lua_detail::ClassName(L, lua_detail::ClassKey<U>()); }
};

// A class whose objects keep memory outside themselves (buffers of bytes) says how much through an
// overload `std::size_t LuaExternalBytes(const T&)` found by argument-dependent look-up; handing such an
// object to scripts counts that much towards the collector's pace (see PushInstance).
template <typename T>
concept HasLuaExternalBytes = requires(const T& t) {
  { LuaExternalBytes(t) } -> std::convertible_to<std::size_t>;
};

// Shared objects: scripts share ownership; only objects scripts own or share can be taken as one. An
// engine object keeps its one userdata (nil once destroyed), which from then on shares its ownership.
template <typename T>
struct LuaType<std::shared_ptr<T>> {
  using U = std::remove_const_t<T>;
  static constexpr bool kValue = false;
  static constexpr LuaArgReach kReach = LuaArgReach::OwnOrNil;
  static void Push(lua_State* L, const std::shared_ptr<T>& p) {
    if (!p)
      lua_pushnil(L);
    else if constexpr (std::is_base_of_v<Object, U>)
      lua_detail::PushSharedObject(L, const_cast<U*>(p.get()), std::const_pointer_cast<U>(p));
    else if constexpr (HasLuaExternalBytes<U>)
      lua_detail::PushInstance(L, lua_detail::ClassKey<U>(), const_cast<U*>(p.get()),
                               std::const_pointer_cast<U>(p), LuaExternalBytes(*p));
    else
      lua_detail::PushInstance(L, lua_detail::ClassKey<U>(), const_cast<U*>(p.get()),
                               std::const_pointer_cast<U>(p));
  }
  struct Arg {
    std::shared_ptr<T> v;
    bool Load(lua_State* L, int i) {
      if (lua_isnil(L, i)) return true;
      U* p = nullptr;
      lua_detail::Box* box = lua_detail::ToBox(L, i);
      if (!lua_detail::ToInstance(L, i, p) || !p || !box->owner) return false;
      v = std::shared_ptr<T>(box->owner, p);
      return true;
    }
    const std::shared_ptr<T>& Get() const { return v; }
  };
  static std::string Expected(lua_State* L) { return lua_detail::ClassName(L, lua_detail::ClassKey<U>()); }
};

namespace lua_detail {

// A reference parameter of a bound class: the object itself; a destroyed engine object does not fit.
template <typename T>
struct InstanceRefArg {
  T* p = nullptr;
  bool Load(lua_State* L, int i) { return ToInstance(L, i, p) && p; }
  T& Get() const { return *p; }
  static std::string Expected(lua_State* L) { return ClassName(L, ClassKey<std::remove_const_t<T>>()); }
};

template <typename T>
struct InstanceRefOf {
  using Holder = InstanceRefArg<T>;
};

// An out result: takes no argument; its value after the call is returned.
template <typename T>
struct OutArg {
  T v{};
  bool Load(lua_State*, int) { return true; }
  T& Get() { return v; }
  static std::string Expected(lua_State*) { return {}; }
};

// How a parameter of type P takes its argument.
template <typename P>
struct ArgOf {
  using Type = std::remove_cv_t<std::remove_reference_t<P>>;
  using Holder = typename LuaType<Type>::Arg;
  static constexpr bool kOut = false;
  static constexpr LuaArgReach kReach = ReachOf<Type>();
  static std::string Expected(lua_State* L) { return LuaType<Type>::Expected(L); }
};
// Non-const references: out results for value types, the object itself for bound classes.
template <typename T>
struct ArgOf<T&> {
  using Type = T;
  static constexpr bool kOut = IsValueType<T>;
  static constexpr LuaArgReach kReach = LuaArgReach::Own;
  using Holder = std::conditional_t<kOut, OutArg<T>, InstanceRefArg<T>>;
  static std::string Expected(lua_State* L) { return Holder::Expected(L); }
};
// Taken by value behind a const reference: value types, and the special types that are no bound class
// (delegates, shared pointers, references to Lua values).
template <typename T>
concept TakenByValue = !std::is_base_of_v<Object, T> && (IsValueType<T> || !requires { LuaType<T>::kBound; });

// Const references: value types and special types by value, bound classes as the object itself.
template <typename T>
struct ArgOf<const T&> {
  using Type = T;
  static constexpr bool kOut = false;
  static constexpr LuaArgReach kReach = [] {
    if constexpr (TakenByValue<T>)
      return ReachOf<T>();
    else
      return LuaArgReach::Own;
  }();
  using Holder = typename std::conditional_t<TakenByValue<T>, ArgOf<T>, InstanceRefOf<const T>>::Holder;
  static std::string Expected(lua_State* L) {
    if constexpr (TakenByValue<T>)
      return LuaType<T>::Expected(L);
    else
      return InstanceRefArg<const T>::Expected(L);
  }
};

// Results: references to bound classes are pushed as the object itself (borrowed), everything else by
// value.
template <typename R>
void PushResult(lua_State* L, R&& r) {
  using T = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (std::is_lvalue_reference_v<R> && IsObjectType<T>) {
    LuaType<T*>::Push(L, &r);
  } else {
    LuaType<T>::Push(L, std::forward<R>(r));
  }
}

}  // namespace lua_detail
}  // namespace engine
