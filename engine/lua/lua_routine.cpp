/*
 * Runs Lua coroutines as engine routines on the routine host. Routine.Start moves a function and
 * its arguments onto a new coroutine and starts RunScript, which alternates between resuming it
 * and awaiting what it yielded. The wait functions yield a marker and an amount, which Resume
 * turns into a Wait. The core's routines map links each coroutine to its engine handle so that
 * Routine.Stop can find it.
 */
#include "engine/lua/lua_routine.h"

#include <algorithm>
#include <memory>

#include "engine/core/component.h"
#include "engine/log/log.h"
#include "engine/lua/lua_class.h"
#include "engine/lua/lua_state.h"

namespace engine::lua_detail {
namespace {

// What a routine yields to say how long it waits.
const char kFramesMarker = 0;
// Markers are compared by address, so both can hold 0 and still differ.
const char kSecondsMarker = 0;

// Holds the coroutine while its engine routine exists, started or not.
struct ScriptThread {
  std::weak_ptr<Core> core;
  lua_State* co = nullptr;
  int ref = LUA_NOREF;

  // Does nothing once the core is gone or has no state, as there is then no registry to release
  // from.
  ~ScriptThread() {
    std::shared_ptr<Core> c = core.lock();
    if (!c || !c->L) return;
    c->routines.erase(co);
    luaL_unref(c->L, LUA_REGISTRYINDEX, ref);
  }
};

struct Wait {
  int frames = 1;  // 0: wait `seconds` of scaled time
  float seconds = 0;
};

// Resumes the coroutine; true when it yielded (and so waits), false when it ended or failed (logged).
bool Resume(Core& core, lua_State* co, int nargs, Wait& wait) {
  lua_State* L = core.L;
  ++core.depth;
  const int status = lua_resume(co, nargs);
  --core.depth;
  if (status == 0) return false;
  if (status != LUA_YIELD) {
    // The failed coroutine's stack is not unwound, so the traceback can still read it.
    luaL_traceback(L, co, lua_isstring(co, -1) ? lua_tostring(co, -1) : "(error object is not a string)", 0);
    Log::Exception("Script routine: {}", lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
  }
  // A plain coroutine.yield() carries no marker and keeps the default of one frame.
  // WaitFrames(2.9) gives 2, and WaitFrames(0) is raised to 1.
  wait = {};
  const void* marker = lua_gettop(co) >= 2 ? lua_touserdata(co, 1) : nullptr;
  if (marker == &kSecondsMarker) {
    wait.frames = 0;
    wait.seconds = static_cast<float>(lua_tonumber(co, 2));
  } else if (marker == &kFramesMarker) {
    wait.frames = std::max(1, static_cast<int>(lua_tonumber(co, 2)));
  }
  lua_settop(co, 0);
  return true;
}

Routine RunScript(std::shared_ptr<ScriptThread> thread, int nargs) {
  for (;;) {
    Wait wait;
    {
      // Locked for one step only: a strong reference held across a wait would keep the core alive
      // while the routine sleeps.
      std::shared_ptr<Core> core = thread->core.lock();
      if (!core || !core->L || !Resume(*core, thread->co, nargs, wait)) co_return;
    }
    nargs = 0;
    if (wait.frames == 0) {
      co_await WaitSeconds{wait.seconds};
    } else {
      for (int i = 0; i < wait.frames; ++i) co_await NextFrame{};
    }
  }
}

int StartBody(lua_State* L) {
  if (lua_type(L, 1) != LUA_TFUNCTION) return BadArgument(L, "Routine.Start", 1, "function");
  Core* core = CoreOf(L);
  Component* host = core->routineHost.Get();
  if (!host) return PushError(L, "Routine.Start: the script state has no routine host");
  const int nargs = lua_gettop(L) - 1;
  lua_State* co = lua_newthread(L);
  auto thread = std::make_shared<ScriptThread>();
  thread->core = core->weak_from_this();
  thread->co = co;
  lua_pushvalue(L, -1);
  thread->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  // With fn, a, b passed, nargs is 2: the coroutine goes to slot 1 and the three values above it
  // move over, leaving it as the result.
  lua_insert(L, 1);
  lua_xmove(L, co, nargs + 1);
  core->routines[co] = {};
  RoutineHandle handle = host->StartRoutine(RunScript(thread, nargs));
  // The first run happens inside StartRoutine and may add other routines, so the map is searched
  // again instead of keeping an iterator.
  if (auto it = core->routines.find(co); it != core->routines.end()) it->second = handle;
  if (!handle.State().lock()) lua_pushnil(L);
  return 1;
}

int Start(lua_State* L) {
  const int results = StartBody(L);
  // Raised here, after StartBody has returned and its C++ locals are destroyed.
  return results == kFailed ? RaiseError(L) : results;
}

int StopBody(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  if (!co) return 0;
  Core* core = CoreOf(L);
  auto it = core->routines.find(co);
  Component* host = core->routineHost.Get();
  if (it == core->routines.end() || !host) return 0;
  // Copied because stopping may destroy the ScriptThread, whose destructor erases this entry.
  const RoutineHandle handle = it->second;
  host->StopRoutine(handle);
  return 0;
}

int Stop(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) luaL_checktype(L, 1, LUA_TTHREAD);
  return StopBody(L);
}

int Yield(lua_State* L, const char* name, const char* marker, lua_Number amount) {
  if (lua_pushthread(L)) return luaL_error(L, "%s waits only inside a routine", name);
  lua_pop(L, 1);
  lua_settop(L, 0);
  lua_pushlightuserdata(L, const_cast<char*>(marker));
  lua_pushnumber(L, amount);
  return lua_yield(L, 2);
}

int WaitFrames(lua_State* L) {
  return Yield(L, "Routine.WaitFrames", &kFramesMarker, luaL_optnumber(L, 1, 1));
}

int WaitSecondsOf(lua_State* L) {
  return Yield(L, "Routine.WaitSeconds", &kSecondsMarker, luaL_checknumber(L, 1));
}

}  // namespace

void RegisterRoutines(LuaState& lua) {
  lua_State* L = MainOf(lua);
  PushPath(L, "Routine");
  const luaL_Reg functions[] = {{"Start", Start},
                                {"Stop", Stop},
                                {"WaitFrames", WaitFrames},
                                {"WaitSeconds", WaitSecondsOf},
                                {nullptr, nullptr}};
  for (const luaL_Reg* f = functions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  lua_pop(L, 1);
}

}  // namespace engine::lua_detail
