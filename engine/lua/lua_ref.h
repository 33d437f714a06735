#pragma once
// References from C++ to Lua values: LuaRef (any value), LuaFunction (calls and delegates) and LuaTable
// (fields). Copies share one reference; it lasts until the last copy goes or Release() ends it for all of
// them, and it reads as dead once the state is closed. Main thread only.
//
//   engine::LuaFunction f = lua.GetFunction("Game.OnInitOK");
//   f.Call();                                   // protected; a Lua error throws engine::LuaError
//   int n = f.Call<int>(1, "two");              // the first result, converted
//   std::function<void(int)> d = f.ToDelegate<void(int)>();
//   f.Release();                                // d(1) now does nothing

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/lua/detail/lua_core.h"
#include "engine/lua/lua_error.h"
#include "engine/lua/lua_stack.h"

namespace engine {

namespace lua_detail {

struct RefBlock {
  std::shared_ptr<Core> core;
  int ref = LUA_NOREF;
  bool released = false;

  ~RefBlock();
  bool Alive() const { return !released && core && core->L; }
  void Unref();
};

// One protected call from C++ on the state's main thread: pushes the message handler and the function,
// and restores the stack top when it ends, whatever happens.
class CallFrame {
 public:
  // Throws LuaError when the reference is released or its state closed.
  explicit CallFrame(const RefBlock* block);
  ~CallFrame() { lua_settop(L, top_); }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  // Calls with the `nargs` values pushed since; throws LuaError carrying the message and traceback.
  void Run(int nargs, int nresults);
  // The first result as R; throws LuaError when it does not convert.
  template <typename R>
  R Result() {
    typename LuaType<R>::Arg arg;
    if (!arg.Load(L, top_ + 2)) ResultMismatch(LuaType<R>::Expected(L));
    return arg.Get();
  }

  lua_State* const L;

 private:
  [[noreturn]] void ResultMismatch(const std::string& expected);
  Core* const core_;
  const int top_;
};

// String literals and char arrays push as strings.
template <typename A>
using PushType = std::conditional_t<std::is_same_v<std::decay_t<A>, char*>, const char*, std::decay_t<A>>;

template <typename Sig>
struct Delegate;

}  // namespace lua_detail

class LuaRef {
 public:
  LuaRef() = default;
  // A reference to the value at `index`; nil gives an empty reference.
  static LuaRef FromStack(lua_State* L, int index);

  // False when empty, released, or its state is closed.
  bool IsAlive() const { return block_ && block_->Alive(); }
  explicit operator bool() const { return IsAlive(); }
  // Ends the reference for every copy; the value may then be collected.
  void Release();
  // The Lua type (LUA_TFUNCTION...), LUA_TNIL when not alive.
  int Type() const;
  // Pushes the value, or nil when not alive, on `L`: the state's main thread or one of its coroutines.
  void Push(lua_State* L) const;
  // The same Lua value (raw equality); every dead reference equals every other.
  bool operator==(const LuaRef& other) const;

  // The value as T, or none when it does not convert or the reference is dead.
  template <typename T>
  std::optional<T> As() const;

 protected:
  explicit LuaRef(std::shared_ptr<lua_detail::RefBlock> block) : block_(std::move(block)) {}
  // Pushes the value on the state's main thread and returns it; null, pushing nothing, when not alive.
  lua_State* PushOnMain() const;

  std::shared_ptr<lua_detail::RefBlock> block_;
};

class LuaFunction : public LuaRef {
 public:
  LuaFunction() = default;
  // The function at `index`; empty for anything else.
  static LuaFunction FromStack(lua_State* L, int index);

  // Protected call with `args` converted by LuaType; returns the first result as R (nothing for void).
  // Throws LuaError when the function raises an error, when the result does not convert, or when the
  // reference is not alive.
  template <typename R = void, typename... A>
  R Call(const A&... args) const {
    lua_detail::CallFrame frame(block_.get());
    (LuaType<lua_detail::PushType<A>>::Push(frame.L, args), ...);
    frame.Run(static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
    if constexpr (!std::is_void_v<R>) return frame.template Result<R>();
  }

  // A std::function that calls this function while it is alive and otherwise does nothing (returning R{});
  // errors reach the delegate's caller as LuaError.
  template <typename Sig>
  std::function<Sig> ToDelegate() const {
    return lua_detail::Delegate<Sig>::Make(*this);
  }

 private:
  explicit LuaFunction(LuaRef ref) : LuaRef(std::move(ref)) {}
};

class LuaTable : public LuaRef {
 public:
  LuaTable() = default;
  // The table at `index`; empty for anything else.
  static LuaTable FromStack(lua_State* L, int index);

  // table[key], metamethods included; none when missing, not a T, or the reference is dead.
  // A Lua error raised by a metamethod throws LuaError.
  template <typename T>
  std::optional<T> Get(std::string_view key) const {
    lua_State* L = PushField(key);
    if (!L) return std::nullopt;
    std::optional<T> out;
    typename LuaType<T>::Arg arg;
    if (arg.Load(L, -1)) out = arg.Get();
    lua_pop(L, 2);
    return out;
  }
  LuaFunction GetFunction(std::string_view key) const;
  LuaTable GetTable(std::string_view key) const;
  // table[key] = value, metamethods included; does nothing when the reference is dead.
  template <typename T>
  void Set(std::string_view key, const T& value) const {
    lua_State* L = PushOnMain();
    if (!L) return;
    LuaType<lua_detail::PushType<T>>::Push(L, value);
    SetField(L, key);
  }
  // The table's metatable; empty when it has none.
  LuaTable GetMetatable() const;

 private:
  explicit LuaTable(LuaRef ref) : LuaRef(std::move(ref)) {}
  // Pushes the table and table[key]; null when dead.
  lua_State* PushField(std::string_view key) const;
  // Sets table[key] to the value on top, the table below it; pops both.
  void SetField(lua_State* L, std::string_view key) const;
};

template <typename T>
std::optional<T> LuaRef::As() const {
  lua_State* L = PushOnMain();
  if (!L) return std::nullopt;
  std::optional<T> out;
  typename LuaType<T>::Arg arg;
  if (arg.Load(L, -1)) out = arg.Get();
  lua_pop(L, 1);
  return out;
}

// References as arguments: LuaRef takes any value, LuaFunction and LuaTable their type or nil.
template <typename T>
struct LuaType<T, std::enable_if_t<std::is_base_of_v<LuaRef, T>>> {
  static constexpr bool kValue = true;
  static constexpr LuaArgReach kReach = std::is_same_v<T, LuaRef> ? LuaArgReach::Any : LuaArgReach::OwnOrNil;
  static void Push(lua_State* L, const T& ref) { ref.Push(L); }
  struct Arg {
    T v;
    bool Load(lua_State* L, int i) {
      if constexpr (std::is_same_v<T, LuaRef>) {
        v = LuaRef::FromStack(L, i);
        return true;
      } else {
        if (lua_isnil(L, i)) return true;
        v = T::FromStack(L, i);
        return static_cast<bool>(v);
      }
    }
    const T& Get() const { return v; }
  };
  static std::string Expected(lua_State*) {
    if constexpr (std::is_same_v<T, LuaFunction>)
      return "function";
    else if constexpr (std::is_same_v<T, LuaTable>)
      return "table";
    else
      return "value";
  }
};

// Script functions as delegates: a parameter of type std::function<R(A...)> takes a Lua function (or nil
// for an empty delegate). A std::function handed to scripts is a function that calls it (see lua_class.h).
template <typename R, typename... A>
struct LuaType<std::function<R(A...)>> {
  static constexpr bool kValue = false;
  static constexpr LuaArgReach kReach = LuaArgReach::OwnOrNil;
  static void Push(lua_State* L, const std::function<R(A...)>& f);
  struct Arg {
    std::function<R(A...)> v;
    bool Load(lua_State* L, int i) {
      if (lua_isnil(L, i)) return true;
      LuaFunction f = LuaFunction::FromStack(L, i);
      if (!f) return false;
      v = f.ToDelegate<R(A...)>();
      return true;
    }
    const std::function<R(A...)>& Get() const { return v; }
  };
  static std::string Expected(lua_State*) { return "function"; }
};

namespace lua_detail {

template <typename R, typename... A>
struct Delegate<R(A...)> {
  static std::function<R(A...)> Make(LuaFunction f) {
    return [f = std::move(f)](A... args) -> R {
      if (!f.IsAlive()) {
        if constexpr (std::is_void_v<R>)
          return;
        else
          return R{};
      }
      return f.template Call<R>(args...);
    };
  }
};

}  // namespace lua_detail
}  // namespace engine
