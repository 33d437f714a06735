#pragma once
// Script routines: Lua coroutines resumed by engine routines on the state's routine host component
// (LuaState::SetRoutineHost), so they follow the engine's routine rules: they start at once and run to
// their first wait, stop with the host (its destruction or deactivation) and with LuaState::Close().
//
//   local r = Routine.Start(function(a, b)  -- runs fn(a, b) as a routine; returns its coroutine
//     Routine.WaitFrames(2)                 -- resumes two frames later (coroutine.yield() is one frame)
//     Routine.WaitSeconds(0.5)              -- resumes once 0.5 s of scaled time have passed
//   end, 1, 2)
//   Routine.Stop(r)                          -- ends it; a routine that has ended is ignored
//
// An error inside a routine ends it and is logged with its traceback. Routine.Start raises an error when
// no host is set; on a host that is not active it logs the engine's error and returns nil.

namespace engine {

class LuaState;

namespace lua_detail {
void RegisterRoutines(LuaState& lua);
}

}  // namespace engine
