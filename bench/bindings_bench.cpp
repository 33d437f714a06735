// The script bindings' registration, which every start pays before the scripts run, and the close of the
// state that holds them, which every exit pays.
//
// - BM_BindMembers: one class of 64 methods, 64 read-write properties and 16 statics bound into a new
//   state (the state's own making is not timed); ns_per_member is the binding's time per member,
//   close_ns_per_member the state's close per member.
// - BM_BindAll: every class the program binds (Brimwick::BindAll), in a new state, and its close:
//   bind_us and close_us per state, members the number of bound members (methods, properties, statics,
//   described fields and methods), ns_per_member the binding's time per member.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "engine/lua/lua_state.h"
#include "startup/lua_bindings.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Widget {
  long long value = 0;
  long long Add(long long d) { return value += d; }
  static long long Twice(long long v) { return 2 * v; }
};

constexpr int kMethods = 64, kProperties = 64, kStatics = 16;

std::vector<std::string> Names(const char* prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

void BM_BindMembers(benchmark::State& state) {
  const auto methods = Names("Method", kMethods);
  const auto properties = Names("property", kProperties);
  const auto statics = Names("Static", kStatics);
  Clock::duration bind{}, close{};
  for (auto _ : state) {
    engine::LuaState lua;
    const auto a = Clock::now();
    engine::LuaClass<Widget> binder(lua, "Bench.Widget");
    for (const auto& name : methods) binder.Method(name, &Widget::Add);
    for (const auto& name : properties) binder.Field(name, &Widget::value);
    for (const auto& name : statics) binder.Static(name, &Widget::Twice);
    const auto b = Clock::now();
    lua.Close();
    const auto c = Clock::now();
    bind += b - a;
    close += c - b;
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
  const double members = static_cast<double>(state.iterations()) * (kMethods + kProperties + kStatics);
  state.counters["ns_per_member"] = std::chrono::duration<double, std::nano>(bind).count() / members;
  state.counters["close_ns_per_member"] = std::chrono::duration<double, std::nano>(close).count() / members;
}
BENCHMARK(BM_BindMembers)->UseManualTime();

// The members bound into `lua`, roughly: the functions, overload sets and hiding `false`s held by the
// tables that the registry holds (the binder keeps its member tables and class tables there).
double CountMembers(lua_State* L) {
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2)) {
        if (lua_isfunction(L, -1) || lua_isuserdata(L, -1) || lua_isboolean(L, -1)) ++count;
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  return static_cast<double>(count);
}

void BM_BindAll(benchmark::State& state) {
  Clock::duration bind{}, close{};
  double members = 0;
  for (auto _ : state) {
    engine::LuaState lua;
    const auto a = Clock::now();
    Brimwick::BindAll(lua);
    const auto b = Clock::now();
    if (members == 0) members = CountMembers(lua.L());
    const auto c = Clock::now();
    lua.Close();
    const auto d = Clock::now();
    bind += b - a;
    close += d - c;
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["bind_us"] = std::chrono::duration<double, std::micro>(bind).count() / n;
  state.counters["close_us"] = std::chrono::duration<double, std::micro>(close).count() / n;
  state.counters["members"] = members;
  state.counters["ns_per_member"] = std::chrono::duration<double, std::nano>(bind).count() / n / members;
}
BENCHMARK(BM_BindAll)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
