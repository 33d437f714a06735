#pragma once
// The class binder: a C++ class's script surface as one short table of names, under the names scripts use.
//
//   engine::LuaClass<Quillmore::IniFile>(lua, "Quillmore.IniFile")
//       .Constructor<bool>()                                  // Quillmore.IniFile.New(true)
//       .Constructor<std::string_view, bool>()                // overloads: by argument count and Lua types
//       .Method("goTo", &Quillmore::IniFile::goTo)            // ini:goTo("a")
//       .Field("debug", &Quillmore::IniFile::debug);          // ini.debug = true
//   engine::LuaClass<Brimwick::Util>(lua, "Brimwick.Util")
//       .Static("md5", &Brimwick::Util::md5)                  // Brimwick.Util.md5("a")
//       .StaticProperty("DataPath", &Brimwick::Util::DataPath);
//   engine::LuaEnum<engine::LogLevel>(lua, "Engine.LogLevel").Value("Warning", engine::LogLevel::Warning);
//
// - The class table sits at its dotted global path; `New` and statics are called with ".", methods with ":".
// - Overloads: binding a name again adds an overload. A call takes the first overload whose argument
//   count matches and whose every argument converts (lua_stack.h), trying those with fewer catch-all
//   parameters (LuaRef, engine::Value, JSON) first, then those with fewer parameters that also take nil,
//   then binding order: New(std::string_view) wins over New(LuaRef) for a string whichever was bound
//   first. Overloads differ by count or by Lua type. A lone function checks its count too.
// - Out results: non-const reference parameters of value types are not passed; their values follow the
//   result (`local ok, v = obj:TryGet("k")`).
// - Errors: a C++ exception thrown by a bound function becomes a Lua error with its what() as message; a
//   bad argument is a Lua error naming it. No exception crosses a Lua frame.
// - Inheritance: a derived object has its base's members. Engine objects (Component and the rest) take
//   the nearest bound base of their type description and bring the description's fields (as properties)
//   and methods; other classes name their base with Base<B>(). Bind bases first.
// - Engine objects cross as handles: the same userdata every time, nil once destroyed (a destroyed
//   object's properties read nil and its methods raise "destroyed"); == compares identity.
// - Objects made by New or returned by value belong to scripts (freed by the collector); returned
//   pointers and references to classes that are not engine objects are borrowed and must outlive their use.

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/log/error.h"
#include "engine/lua/detail/lua_core.h"
#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_stack.h"

namespace engine {

class LuaState;

namespace lua_detail {

struct OverloadSet;
// A call of a bound function, as a lua_CFunction makes it, given the function's overloads.
using RunFunction = int (*)(lua_State* L, const OverloadSet& set);

// What a bound function's call does besides the call itself: instance getters read nil, and setters
// refuse, for a destroyed engine object.
enum class CallRole : std::uint8_t { kFunction, kGetter, kSetter };

// One overload of a bound function.
class Callable {
 public:
  explicit Callable(int arity, int rank = 0) : arity_(arity), rank_(rank) {}
  virtual ~Callable() = default;
  // The number of Lua arguments it takes (self included for methods).
  int Arity() const { return arity_; }
  // How much its parameters take besides their own kind of value (RankOf); overloads of lower rank are
  // tried first.
  int Rank() const { return rank_; }
  // Whether the arguments on the stack convert (the count is already checked).
  virtual bool Matches(lua_State* L) const = 0;
  // Runs with the arguments on the stack: pushes the results and returns their count, or pushes the error
  // message and returns kFailed. `name` is the script name of the function, for messages.
  virtual int Call(lua_State* L, std::string_view name) const = 0;
  // The call of a bound function in `role` whose only overload this is (OverloadSet::run), or null to go
  // the general way.
  virtual RunFunction Direct(CallRole) const { return nullptr; }

 private:
  friend struct OverloadSet;
  const int arity_;
  const int rank_;
  // The next overload of its set.
  std::unique_ptr<Callable> next_;
};

// The overloads of one name. A class member's lives in its state's core as long as the state (Core::
// memberSets): its closure (methods, statics, and the getters and setters of instance properties, which the
// instance's index functions call) finds it by its number or points at it, and a static property's getter
// or setter table holds it as a light userdata, where the class table's index functions call it. A
// delegate's lives in a userdata, the upvalue of its closure, and goes with it.
struct OverloadSet {
  using Role = CallRole;

  std::string_view name;    // "Quillmore.IniFile.goTo", for messages; followed by a zero byte
  std::string_view member;  // "goTo", the end of the name, for the setters' messages
  // By rank, then in binding order, chained through Callable::next_: the first that matches is the call's.
  std::unique_ptr<Callable> first;
  bool described = false;
  Role role = Role::kFunction;
  // Runs a call of the function (as a lua_CFunction does): `direct` with the role's check before it.
  RunFunction run = nullptr;
  // The lone overload's own direct call, else the overload search.
  RunFunction direct = nullptr;
  // The number of its closure's C function (lua_class.cpp); -1 when the closure reads it from its upvalue.
  int slot = -1;

  void Add(std::unique_ptr<Callable> callable);
  void Clear();
  // The lone overload, or null.
  const Callable* Only() const { return first && !first->next_ ? first.get() : nullptr; }
  // Picks the overload for the arguments on the stack and runs it (Callable::Call).
  int Invoke(lua_State* L) const;
};

// The general run: Invoke, raising its error.
int RunOverloads(lua_State* L, const OverloadSet& set);
// Raises "cannot set 'member' of a destroyed Class" for the setter `set`.
int RefuseDestroyed(lua_State* L, const OverloadSet& set, const Box& box);

// The rank of an overload whose parameters take `any` catch-alls and `orNil` more that also take nil:
// catch-alls count first.
constexpr int RankOf(int any, int orNil) {
  return any * 1024 + orNil;
}

// Pushes "bad argument #n to 'name' (X expected, got Y)" and returns kFailed.
int BadArgument(lua_State* L, std::string_view name, int index, const std::string& expected);
int PushError(lua_State* L, const char* message);

template <typename Sig>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
  using Return = R;
  using Args = std::tuple<A...>;
};
template <typename R, typename... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (*)(A...)> {};
// Lambdas and other function objects.
template <typename F>
requires requires {
  &F::operator();
}
struct Signature<F> : Signature<decltype(&F::operator())> {};

template <typename F>
struct IsConstMethod : std::false_type {};
template <typename R, typename C, typename... A>
struct IsConstMethod<R (C::*)(A...) const> : std::true_type {};
template <typename R, typename C, typename... A>
struct IsConstMethod<R (C::*)(A...) const noexcept> : std::true_type {};

template <typename... A>
struct OverloadOf {
  template <typename R>
  constexpr auto operator()(R (*f)(A...)) const {
    return f;
  }
  template <typename R, typename C>
  constexpr auto operator()(R (C::*f)(A...)) const {
    return f;
  }
  template <typename R, typename C>
  constexpr auto operator()(R (C::*f)(A...) const) const {
    return f;
  }
};

template <typename H>
struct IsInstanceRef : std::false_type {};
template <typename T>
struct IsInstanceRef<InstanceRefArg<T>> : std::true_type {};

template <typename F, typename R, typename Args>
class FunctionCallable;

template <typename F, typename R, typename... P>
class FunctionCallable<F, R, std::tuple<P...>> final : public Callable {
  static constexpr std::size_t kCount = sizeof...(P);
  // The Lua index of each parameter; out results take none.
  static constexpr std::array<int, kCount> kIndex = [] {
    std::array<int, kCount> index{};
    [[maybe_unused]] int next = 1;
    [[maybe_unused]] std::size_t k = 0;
    ((index[k++] = next, next += ArgOf<P>::kOut ? 0 : 1), ...);
    return index;
  }();
  static constexpr int kArity = static_cast<int>(((ArgOf<P>::kOut ? 0 : 1) + ... + 0));
  template <LuaArgReach Reach>
  static constexpr int kCountOf = static_cast<int>(((!ArgOf<P>::kOut && ArgOf<P>::kReach == Reach ? 1 : 0) +
                                                    ... + 0));
  static constexpr int kRank = RankOf(kCountOf<LuaArgReach::Any>, kCountOf<LuaArgReach::OwnOrNil>);
  using Holders = std::tuple<typename ArgOf<P>::Holder...>;
  // Whether the first parameter is the object itself, which a destroyed engine object does not fit.
  static constexpr bool kSelfIsObject = [] {
    if constexpr (kCount > 0)
      return IsInstanceRef<std::tuple_element_t<0, Holders>>::value;
    else
      return false;
  }();

 public:
  explicit FunctionCallable(F f) : Callable(kArity, kRank), f_(std::move(f)) {}

  bool Matches(lua_State* L) const override {
    Holders holders;
    return Load(L, holders, std::index_sequence_for<P...>{}) == 0;
  }

  int Call(lua_State* L, std::string_view name) const override {
    Holders holders;
    if (int bad = Load(L, holders, std::index_sequence_for<P...>{})) return Bad(L, name, bad - 1);
    return Invoke(L, holders, std::index_sequence_for<P...>{});
  }

  RunFunction Direct(CallRole role) const override {
    if (role == CallRole::kFunction) return &DirectCall;
    if constexpr (kSelfIsObject) return role == CallRole::kGetter ? &DirectGet : &DirectSet;
    return nullptr;
  }

 private:
  static constexpr int kMismatch = -2;

  // The lone overload's call without the overload search; a count or an argument that does not fit goes
  // the general way, which also words the error.
  static int DirectCall(lua_State* L, const OverloadSet& set) {
    int results = kMismatch;
    if (lua_gettop(L) == kArity) results = static_cast<const FunctionCallable&>(*set.first).TryCall(L);
    if (results >= 0) return results;
    return results == kFailed ? RaiseError(L) : RunOverloads(L, set);
  }

  // A getter's and a setter's: a destroyed engine object, whose self does not fit, reads nil, and
  // refuses to be set.
  static int DirectGet(lua_State* L, const OverloadSet& set) {
    int results = kMismatch;
    if (lua_gettop(L) == kArity) results = static_cast<const FunctionCallable&>(*set.first).TryCall(L);
    if (results >= 0) return results;
    if (results == kFailed) return RaiseError(L);
    if (const Box* box = ToBox(L, 1); box && !box->Get()) return 0;
    return RunOverloads(L, set);
  }
  static int DirectSet(lua_State* L, const OverloadSet& set) {
    int results = kMismatch;
    if (lua_gettop(L) == kArity) results = static_cast<const FunctionCallable&>(*set.first).TryCall(L);
    if (results >= 0) return results;
    if (results == kFailed) return RaiseError(L);
    if (const Box* box = ToBox(L, 1); box && !box->Get()) return RefuseDestroyed(L, set, *box);
    return RunOverloads(L, set);
  }

  // kMismatch when an argument does not fit; the holders are gone before any error is raised.
  int TryCall(lua_State* L) const {
    Holders holders;
    if (Load(L, holders, std::index_sequence_for<P...>{}) != 0) return kMismatch;
    return Invoke(L, holders, std::index_sequence_for<P...>{});
  }

  // 0 when every argument converts, else 1 + the position of the first that does not.
  template <std::size_t... I>
  static int Load([[maybe_unused]] lua_State* L, [[maybe_unused]] Holders& holders,
                  std::index_sequence<I...>) {
    int bad = 0;
    ((bad == 0 && !std::get<I>(holders).Load(L, kIndex[I]) ? (bad = static_cast<int>(I) + 1) : 0), ...);
    return bad;
  }

  static int Bad(lua_State* L, std::string_view name, int position) {
    static constexpr std::array<std::string (*)(lua_State*), kCount + 1> expected{&ArgOf<P>::Expected...,
                                                                                  nullptr};
    const auto k = static_cast<std::size_t>(position);
    return BadArgument(L, name, kIndex[k], expected[k](L));
  }

  template <typename Param, typename H>
  static int PushOut(lua_State* L, H& holder) {
    if constexpr (ArgOf<Param>::kOut) {
      LuaType<typename ArgOf<Param>::Type>::Push(L, holder.Get());
      return 1;
    } else {
      return 0;
    }
  }

  template <std::size_t... I>
  int Invoke(lua_State* L, Holders& holders, std::index_sequence<I...>) const {
    // Results are pushed after the C++ call has returned, outside the exception guard.
    using Stored = std::conditional_t<std::is_lvalue_reference_v<R>, std::remove_reference_t<R>*,
                                      std::conditional_t<std::is_void_v<R>, int, std::remove_cvref_t<R>>>;
    std::optional<Stored> result;
    try {
      if constexpr (std::is_void_v<R>) {
        std::invoke(f_, std::get<I>(holders).Get()...);
      } else if constexpr (std::is_lvalue_reference_v<R>) {
        result.emplace(&std::invoke(f_, std::get<I>(holders).Get()...));
      } else {
        result.emplace(std::invoke(f_, std::get<I>(holders).Get()...));
      }
    } catch (const std::exception& e) {
      return PushError(L, e.what());
    } catch (...) {
      return PushError(L, "unknown C++ exception");
    }
    int count = 0;
    if constexpr (!std::is_void_v<R>) {
      if constexpr (std::is_lvalue_reference_v<R>)
        PushResult<R>(L, **result);
      else
        PushResult<Stored>(L, std::move(*result));
      count = 1;
    }
    ((count += PushOut<P>(L, std::get<I>(holders))), ...);
    return count;
  }

  mutable F f_;
};

template <typename F>
std::unique_ptr<Callable> MakeCallable(F f) {
  using S = Signature<std::decay_t<F>>;
  return std::make_unique<FunctionCallable<std::decay_t<F>, typename S::Return, typename S::Args>>(
      std::move(f));
}

// Adds `callable` as an overload of table[name], the table at `table`; `owner` names the table in
// messages ("Vector3"). Overloads that came from a type description are replaced by a bound one.
void AddFunction(lua_State* L, int table, std::string_view owner, std::string_view name,
                 std::unique_ptr<Callable> callable, bool described = false);

// Pushes a Lua function that runs `callable`; `name` is its name in messages.
void PushFunction(lua_State* L, std::string_view name, std::unique_ptr<Callable> callable);

// ---- records (lua_class.cpp) ----

// The record of an engine object type, bound on first need with its description; its base types first.
ClassRecord* RecordOf(lua_State* L, const TypeInfo& type);
// The record of another class, made on the first call under `path`.
ClassRecord* RecordOf(lua_State* L, const void* key, std::string_view path);
void SetBase(lua_State* L, ClassRecord* record, ClassRecord* base, void* (*toBase)(void*));
// Instance members; `getter` takes (self), `setter` (self, value).
void AddMethod(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> method);
void AddProperty(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter);
// Class table members; a static getter takes (), a setter (value).
void AddStatic(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> function);
void AddStaticProperty(lua_State* L, ClassRecord* record, std::string_view name,
                       std::unique_ptr<Callable> getter, std::unique_ptr<Callable> setter);
// Pushes the table at the dotted global path, making the missing tables; ArgumentError when a part of
// the path holds something else.
void PushPath(lua_State* L, std::string_view path);
lua_State* MainOf(LuaState& lua);

}  // namespace lua_detail

template <typename R, typename... A>
void LuaType<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& f) {
  if (f)
    lua_detail::PushFunction(L, "delegate", lua_detail::MakeCallable(f));
  else
    lua_pushnil(L);
}

// Picks one of overloaded functions by its parameter types: LuaOverload<std::string_view>(&MD5::ComputeHash).
template <typename... A>
inline constexpr lua_detail::OverloadOf<A...> LuaOverload{};

template <typename T>
class LuaClass {
 public:
  // Engine objects: the class of T's type description, at its full name ("Brimwick.LuaBehaviour").
  explicit LuaClass(LuaState& lua) requires std::is_base_of_v<Object, T>
      : L_(lua_detail::MainOf(lua)), record_(lua_detail::RecordOf(L_, Described())) {}
  // Other classes, at the dotted global path `path`. Binding a class again adds to it.
  LuaClass(LuaState& lua, std::string_view path) requires(!std::is_base_of_v<Object, T>)
      : L_(lua_detail::MainOf(lua)), record_(lua_detail::RecordOf(L_, lua_detail::ClassKey<T>(), path)) {}

  // `New(A...)`: an object that scripts own.
  template <typename... A>
  LuaClass& Constructor() {
    static_assert(!std::is_base_of_v<Object, T>, "engine objects are made by the engine, not by New");
    return Static("New", [](A... args) { return std::make_shared<T>(std::forward<A>(args)...); });
  }

  // The members of B (bound before) on T's objects too.
  template <typename B>
  LuaClass& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_base_of_v<Object, T>,
                  "engine objects take their base from their type description");
    lua_detail::ClassRecord* base = lua_detail::RecordOf(L_, lua_detail::ClassKey<B>(), {});
    lua_detail::SetBase(L_, record_, base,
                        [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return *this;
  }

  // A method: a member function, or a function object whose first parameter is the object.
  template <typename F>
  LuaClass& Method(std::string_view name, F f) {
    lua_detail::AddMethod(L_, record_, name, lua_detail::MakeCallable(Bind(f)));
    return *this;
  }

  // A function of the class table: a free or static member function, or a function object.
  template <typename F>
  LuaClass& Static(std::string_view name, F f) {
    lua_detail::AddStatic(L_, record_, name, lua_detail::MakeCallable(std::move(f)));
    return *this;
  }

  // A data member, readable, and writable unless const.
  template <typename M, typename C>
  requires std::is_base_of_v<C, T> LuaClass& Field(std::string_view name, M C::*member) {
    auto get = [member](const T& self) -> const M& { return self.*member; };
    std::unique_ptr<lua_detail::Callable> set;
    if constexpr (!std::is_const_v<M>)
      set = lua_detail::MakeCallable([member](T& self, M v) { self.*member = std::move(v); });
    lua_detail::AddProperty(L_, record_, name, lua_detail::MakeCallable(get), std::move(set));
    return *this;
  }

  // A computed value: `getter` a const member function or function of (const T&); `setter`, when given, a
  // member function or function of (T&, value).
  template <typename G>
  LuaClass& Property(std::string_view name, G getter) {
    lua_detail::AddProperty(L_, record_, name, lua_detail::MakeCallable(Bind(getter)), nullptr);
    return *this;
  }
  template <typename G, typename S>
  LuaClass& Property(std::string_view name, G getter, S setter) {
    lua_detail::AddProperty(L_, record_, name, lua_detail::MakeCallable(Bind(getter)),
                            lua_detail::MakeCallable(Bind(setter)));
    return *this;
  }

  // A static data member, readable, and writable unless const.
  template <typename M>
  LuaClass& StaticField(std::string_view name, M* variable) {
    auto get = [variable]() -> const M& { return *variable; };
    std::unique_ptr<lua_detail::Callable> set;
    if constexpr (!std::is_const_v<M>)
      set = lua_detail::MakeCallable([variable](M v) { *variable = std::move(v); });
    lua_detail::AddStaticProperty(L_, record_, name, lua_detail::MakeCallable(get), std::move(set));
    return *this;
  }
  // A computed class value: `getter()` and, when given, `setter(value)`.
  template <typename G>
  LuaClass& StaticProperty(std::string_view name, G getter) {
    lua_detail::AddStaticProperty(L_, record_, name, lua_detail::MakeCallable(std::move(getter)), nullptr);
    return *this;
  }
  template <typename G, typename S>
  LuaClass& StaticProperty(std::string_view name, G getter, S setter) {
    lua_detail::AddStaticProperty(L_, record_, name, lua_detail::MakeCallable(std::move(getter)),
                                  lua_detail::MakeCallable(std::move(setter)));
    return *this;
  }

 private:
  // Member function pointers become functions of the object.
  template <typename F>
  static auto Bind(F f) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      using Self = std::conditional_t<lua_detail::IsConstMethod<F>::value, const T&, T&>;
      using S = lua_detail::Signature<F>;
      return BindMember<Self, typename S::Return>(f, static_cast<typename S::Args*>(nullptr));
    } else {
      return f;
    }
  }
  template <typename Self, typename R, typename F, typename... A>
  static auto BindMember(F f, std::tuple<A...>*) {
    return [f](Self self, A... args) -> R { return (self.*f)(std::forward<A>(args)...); };
  }

  // T's own description: a class without ZR5_TYPE would pass for its base.
  static const TypeInfo& Described() {
    if (T::StaticType().CppType() != typeid(T))
      throw ArgumentError("a class bound to scripts declares its type description (ZR5_TYPE)");
    return T::StaticType();
  }

  lua_State* L_;
  lua_detail::ClassRecord* record_;
};

// Enumerations: a table of names and their numbers at a dotted global path.
template <typename E>
class LuaEnum {
  static_assert(std::is_enum_v<E>);

 public:
  LuaEnum(LuaState& lua, std::string_view path) : L_(lua_detail::MainOf(lua)) {
    lua_detail::PushPath(L_, path);
    table_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  }
  ~LuaEnum() { luaL_unref(L_, LUA_REGISTRYINDEX, table_); }
  LuaEnum(const LuaEnum&) = delete;
  LuaEnum& operator=(const LuaEnum&) = delete;

  LuaEnum& Value(const char* name, E value) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, table_);
    lua_pushnumber(L_, static_cast<lua_Number>(static_cast<std::underlying_type_t<E>>(value)));
    lua_setfield(L_, -2, name);
    lua_pop(L_, 1);
    return *this;
  }

 private:
  lua_State* L_;
  int table_;
};

}  // namespace engine
