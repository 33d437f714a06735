// Calls across the Lua boundary with the JIT compiler off (as on the device), through the binding layer and
// through the bare LuaJIT C API doing the same work, in nanoseconds per call.
//
// - C++ -> Lua: calling the global script function add(a, b) and reading its number result. The layer holds
//   a LuaFunction (a registry reference) and calls protected with a traceback handler; the bare form looks
//   the global up and calls lua_pcall without a handler.
// - Lua -> C++: a script loop calling counter:Add(1) on a C++ object. The layer's class has methods only
//   (its objects index the method table directly), or a property as well (an object that has called
//   methods indexes a table of its own that keeps them, whose misses go to a small Lua function that
//   calls C only for properties); the bare form is a userdata whose method checks its type with
//   luaL_checkudata.
// Lua -> C++ runs kCalls calls per iteration; ns_per_call subtracts nothing (the loop itself is ~5 ns).
// - Property reads and writes: a script loop reading (or writing) counter.value on the class with a
//   property; the bare form is a userdata whose __index and __newindex check its type with luaL_checkudata
//   and compare the key.
// The *BesideBare benchmarks run the layer and the bare form interleaved in one run and print their ratio.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstring>
#include <new>

#include "engine/lua/lua_state.h"

namespace {

constexpr int kCalls = 1000;

struct Counter {
  long long value = 0;
  long long Add(long long d) { return value += d; }
};

struct CountedCounter : Counter {};

const char* const kAdd = "function add(a, b) return a + b end";
const char* const kLoop = "function loop(n) local c = counter for i = 1, n do c:Add(1) end end";
const char* const kReads = "function loop(n) local c, s = counter, 0 for i = 1, n do s = s + c.value end end";
const char* const kWrites = "function loop(n) local c = counter for i = 1, n do c.value = i end end";

void PerCall(benchmark::State& state, int callsPerIteration) {
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * callsPerIteration,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- C++ -> Lua ----

void BM_CppToLua_Layer(benchmark::State& state) {
  engine::LuaState lua;
  lua.SetJit(false);
  lua.DoString(kAdd);
  engine::LuaFunction add = lua.GetFunction("add");
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(add.Call<int>(++i, 1));
  PerCall(state, 1);
}
BENCHMARK(BM_CppToLua_Layer);

void BM_CppToLua_Delegate(benchmark::State& state) {
  engine::LuaState lua;
  lua.SetJit(false);
  lua.DoString(kAdd);
  auto add = lua.GetFunction("add").ToDelegate<int(int, int)>();
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(add(++i, 1));
  PerCall(state, 1);
}
BENCHMARK(BM_CppToLua_Delegate);

void BM_CppToLua_Bare(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  luaL_dostring(L, kAdd);
  int i = 0;
  for (auto _ : state) {
    lua_getglobal(L, "add");
    lua_pushinteger(L, ++i);
    lua_pushinteger(L, 1);
    if (lua_pcall(L, 2, 1, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  lua_close(L);
  PerCall(state, 1);
}
BENCHMARK(BM_CppToLua_Bare);

// ---- Lua -> C++ ----

void RunLoop(benchmark::State& state, engine::LuaState& lua) {
  lua.DoString(kLoop);
  engine::LuaFunction loop = lua.GetFunction("loop");
  for (auto _ : state) loop.Call(kCalls);
  PerCall(state, kCalls);
}

void BM_LuaToCpp_Layer(benchmark::State& state) {
  engine::LuaState lua;
  lua.SetJit(false);
  engine::LuaClass<Counter>(lua, "Bench.Counter").Constructor<>().Method("Add", &Counter::Add);
  lua.DoString("counter = Bench.Counter.New()");
  RunLoop(state, lua);
}
BENCHMARK(BM_LuaToCpp_Layer);

void BM_LuaToCpp_LayerWithProperty(benchmark::State& state) {
  engine::LuaState lua;
  lua.SetJit(false);
  engine::LuaClass<CountedCounter>(lua, "Bench.CountedCounter")
      .Constructor<>()
      .Method("Add", &Counter::Add)
      .Field("value", &Counter::value);
  lua.DoString("counter = Bench.CountedCounter.New()");
  RunLoop(state, lua);
}
BENCHMARK(BM_LuaToCpp_LayerWithProperty);

int BareAdd(lua_State* L) {
  auto* counter = static_cast<Counter*>(luaL_checkudata(L, 1, "Bench.BareCounter"));
  lua_pushnumber(L, static_cast<lua_Number>(counter->Add(luaL_checkinteger(L, 2))));
  return 1;
}

// A bare userdata of Counter with a method table and a property: __index finds "value", else the method;
// __newindex stores "value". Each checks its self with luaL_checkudata.
int BareIndex(lua_State* L) {
  auto* counter = static_cast<Counter*>(luaL_checkudata(L, 1, "Bench.BareCounter"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "value") == 0) {
    lua_pushnumber(L, static_cast<lua_Number>(counter->value));
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}

int BareNewIndex(lua_State* L) {
  auto* counter = static_cast<Counter*>(luaL_checkudata(L, 1, "Bench.BareCounter"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "value") != 0) return luaL_error(L, "no member '%s'", key);
  counter->value = static_cast<long long>(luaL_checknumber(L, 3));
  return 0;
}

// A bare state with `counter`, its methods in a table (withProperty: behind BareIndex) and `script`.
lua_State* BareState(const char* script, bool withProperty) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  luaL_newmetatable(L, "Bench.BareCounter");
  lua_newtable(L);
  lua_pushcfunction(L, BareAdd);
  lua_setfield(L, -2, "Add");
  if (withProperty) {
    lua_pushcclosure(L, BareIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, BareNewIndex);
    lua_setfield(L, -2, "__newindex");
  } else {
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  new (lua_newuserdata(L, sizeof(Counter))) Counter();
  luaL_getmetatable(L, "Bench.BareCounter");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "counter");
  luaL_dostring(L, script);
  return L;
}

void BM_LuaToCpp_Bare(benchmark::State& state) {
  lua_State* L = BareState(kLoop, false);
  for (auto _ : state) {
    lua_getglobal(L, "loop");
    lua_pushinteger(L, kCalls);
    if (lua_pcall(L, 1, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
  }
  lua_close(L);
  PerCall(state, kCalls);
}
BENCHMARK(BM_LuaToCpp_Bare);

// The layer's class with a property and the bare form running `script`'s loop, interleaved: each
// iteration runs a loop of each, so that both see the same machine. Counters: nanoseconds per call of
// both and their ratio.
void LayerBesideBare(benchmark::State& state, const char* script, bool bareWithProperty) {
  engine::LuaState lua;
  lua.SetJit(false);
  engine::LuaClass<CountedCounter>(lua, "Bench.CountedCounter")
      .Constructor<>()
      .Method("Add", &Counter::Add)
      .Field("value", &Counter::value);
  // An object whose methods have been called, as most are, whatever the loop does.
  lua.DoString("counter = Bench.CountedCounter.New(); for i = 1, 100 do counter:Add(0) end");
  lua.DoString(script);
  engine::LuaFunction layerLoop = lua.GetFunction("loop");
  lua_State* L = BareState(script, bareWithProperty);

  using Clock = std::chrono::steady_clock;
  Clock::duration layer{}, bare{};
  for (auto _ : state) {
    const auto a = Clock::now();
    layerLoop.Call(kCalls);
    const auto b = Clock::now();
    lua_getglobal(L, "loop");
    lua_pushinteger(L, kCalls);
    if (lua_pcall(L, 1, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    const auto c = Clock::now();
    layer += b - a;
    bare += c - b;
  }
  lua_close(L);
  const double calls = static_cast<double>(state.iterations()) * kCalls;
  const double layerNs = std::chrono::duration<double, std::nano>(layer).count() / calls;
  const double bareNs = std::chrono::duration<double, std::nano>(bare).count() / calls;
  state.counters["layer_ns"] = layerNs;
  state.counters["bare_ns"] = bareNs;
  state.counters["ratio"] = layerNs / bareNs;
}

// Method calls on the class with a property beside the bare userdata whose __index is its method table.
void BM_LuaToCpp_PropertyClassBesideBare(benchmark::State& state) {
  LayerBesideBare(state, kLoop, false);
}
BENCHMARK(BM_LuaToCpp_PropertyClassBesideBare);

// Property reads, and writes, beside the bare __index and __newindex functions.
void BM_LuaToCpp_PropertyReadsBesideBare(benchmark::State& state) {
  LayerBesideBare(state, kReads, true);
}
BENCHMARK(BM_LuaToCpp_PropertyReadsBesideBare);

void BM_LuaToCpp_PropertyWritesBesideBare(benchmark::State& state) {
  LayerBesideBare(state, kWrites, true);
}
BENCHMARK(BM_LuaToCpp_PropertyWritesBesideBare);

}  // namespace
