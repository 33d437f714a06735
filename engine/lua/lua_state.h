#pragma once
// A script state: one LuaJIT state (classic C API) with the standard libraries, the value types
// (lua_values.h), the root engine object class, the per-frame beats (lua_beat.h), script routines
// (lua_routine.h) and the file loader hook. Main thread only.
//
//   engine::LuaState lua;
//   lua.AddSearchPath(folder);                      // or lua.SetFileLoader(...) for script bundles
//   lua.OpenModule("lpeg", engine::LuaModules::OpenLpeg);
//   Brimwick::BindFoundation(lua);                   // classes, see lua_class.h
//   lua.DoFile("Main.lua");                          // a Lua error throws engine::LuaError
//   if (engine::LuaFunction main = lua.GetFunction("Main")) main.Call();
//   lua.SetJit(false);
//
// What scripts get beyond the standard libraries:
// - `require` asks the file loader first (package.loaders[1]), then the standard searchers.
// - Engine.Object: the root of every engine object seen by scripts (IsAlive(), GetInstanceID()).
// - Vector2, Vector3, Vector4, Quaternion, Color (lua_values.h).
// - UpdateBeat, LateUpdateBeat, FixedUpdateBeat (lua_beat.h), raised by a LuaLooper.
// - Routine.Start / Stop / WaitFrames / WaitSeconds (lua_routine.h), hosted by SetRoutineHost.

#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/lua_class.h"
#include "engine/lua/lua_error.h"
#include "engine/lua/lua_loader.h"
#include "engine/lua/lua_ref.h"

namespace engine {

class Component;
class LuaBeat;

class LuaState {
 public:
  // Throws engine::Error when LuaJIT cannot make a state. The JIT compiler is on.
  LuaState();
  // Close().
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // Stops the state's script routines, closes Lua (collecting every object, so C++ objects owned by
  // scripts are freed) and leaves every reference, delegate and handle into it dead. Idempotent. Throws
  // engine::Error when called while the state's code runs (from inside a bound call): close it after.
  void Close();
  bool IsOpen() const;
  // The raw state (its main thread); null once closed.
  lua_State* L() const;

  // Calls `open` (a luaopen_* function) with the name as its argument and stores its result in
  // package.loaded[name], so that `require(name)` returns it. Throws LuaError when it fails.
  void OpenModule(std::string_view name, lua_CFunction open);

  // The JIT compiler on or off for the whole state (luaJIT_setmode; scripts can also call jit.off()).
  void SetJit(bool on);

  // ---- scripts ----

  // A folder that the default loader searches, after the ones added before.
  void AddSearchPath(std::string folder);
  const std::vector<std::string>& SearchPaths() const;
  // Replaces the file loader; an empty one restores the default, ReadFromSearchPaths.
  void SetFileLoader(LuaFileLoader loader);
  // The default loader: `name` (".lua" added unless present) in the first search path that has it, with
  // the chunk name "@" + name + ".lua". Names that the rule for outside names refuses (absolute, with a
  // ".." part, a "\" or a ":"; engine/platform/safe_name.h) are not looked up.
  std::optional<LuaChunk> ReadFromSearchPaths(std::string_view name) const;

  // Runs a script read through the file loader. LuaError "cannot open <name>: No such file or directory"
  // when the loader does not have it; LuaError with the Lua message (and traceback) when it does not load
  // or raises an error; the loader's own exceptions pass through.
  void DoFile(std::string_view name);
  // Runs a text chunk; its messages name it `chunkName` (Lua's convention: "@file" or "=name" or text).
  void DoString(std::string_view code, std::string_view chunkName = "=chunk");

  // The function at a dotted global path ("Game.OnInitOK", "Main"); empty when something on the way is
  // missing or not a table, or it is not a function. A miss is logged as a warning when `logMiss`.
  // A Lua error raised by a metamethod on the way throws LuaError.
  LuaFunction GetFunction(std::string_view path, bool logMiss = true) const;
  LuaTable GetTable(std::string_view path, bool logMiss = true) const;
  // A full garbage collection cycle.
  void Collect();

  // ---- frame support ----

  // The component whose routines the script routines are; they stop with it (and with Close()).
  void SetRoutineHost(Component* host);
  LuaBeat& UpdateBeat();
  LuaBeat& LateUpdateBeat();
  LuaBeat& FixedUpdateBeat();

  // For the looper and the binder.
  const std::shared_ptr<lua_detail::Core>& Core() const { return core_; }

 private:
  void Run(std::string_view bytes, const std::string& chunkName);

  std::shared_ptr<lua_detail::Core> core_;
};

}  // namespace engine
