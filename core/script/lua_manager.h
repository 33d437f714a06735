#pragma once
// LuaManager: the script host, the one manager that owns the Lua state in which the game's rules and screens
// run. The rest of the system reaches the scripts through it: DoFile, CallFunction by dotted name, and the
// raw state (mainLua). The libraries above this one bind their classes and attach their services to each
// new state through the state hooks that the start-up composition installs (LuaManager::stateHooks).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base.h"
#include "core/script/lua_loader.h"
#include "engine/lua/lua_beat.h"
#include "engine/lua/lua_state.h"
#include "foundation/paths/util.h"
#include "foundation/services/slot.h"

namespace Brimwick {

class LuaManager : public Manager {
  ZR5_TYPE(LuaManager, Manager, "Brimwick.LuaManager")

 public:
  using OnBundleProgressChanged = std::function<void(float percent)>;

  // What every new script state gets from the libraries above this one.
  struct StateHooks {
    // Binds the script-visible classes into the new state, before any script runs. None: the classes of
    // the engine, the foundation and this library only.
    std::function<void(engine::LuaState&)> bind;
  };
  // The hooks of the states made from now on. Default: no hooks (the classes of the engine, the foundation
  // and this library only).
  static foundation::Slot<StateHooks> stateHooks;
  // Whether the account server's review check is active, which keeps the one-by-one bundle loading
  // (LoadBundleIOS) from reporting its progress. Default: not active.
  static foundation::Slot<std::function<bool()>> reviewCheck;

  ~LuaManager() override;

  // The start sequence: a new loader and state, the native modules and the bindings, the search path, the
  // script bundles (one per frame step, in bundle mode), then "Main.lua" and its Main, the looper, and
  // `onInitComplete` once. An error after the bundles (a missing or failing "Main.lua", an error in Main or
  // in the completion) ends the sequence where it happens; it is logged by whatever ran the step.
  void InitStart(std::function<void()> onInitComplete);
  // Runs one script by name as scripts use it ("Logic/Game"); needs a state. Errors reach the caller.
  void DoFile(std::string_view filename);
  // The same, giving the chunk's first result converted to T (a LuaError when it does not convert).
  template <typename T>
  T DoFile(std::string_view filename) {
    return ChunkRunner().Call<T>(std::string(filename));
  }
  // Protected call of a global script function by its dotted name; nothing without a state or function.
  // A Lua error reaches the caller as engine::LuaError.
  template <typename... A>
  void CallFunction(std::string_view funcName, const A&... args);
  // One full garbage-collection cycle, when there is a state.
  void LuaGC();
  // LuaGC of the facade's Lua manager, when there is one: the Lua part of the memory clean.
  static void CollectRegistered();
  // Tears the host down: the looper, the state and the loader (which unloads the script bundles).
  void Close();
  engine::LuaState* mainLua() const { return lua.get(); }
  // True once the scripts' Main has returned without error in the current state.
  bool MainHasRun() const { return mainHasRun_; }
  LuaLoader* Loader() const { return loader.get(); }

  // Starts and stops the scripts' profiler module ("profiler": a table with start and stop); nothing in
  // the system calls them.
  void AttachProfiler();
  void DetachProfiler();

  // The other way to register the script bundles, which this platform never selects: reports 0, then
  // registers each "*.ormbund" under the data folder's "lua/" at once (LuaLoader::AddBundle), one per frame
  // step, reporting index / count of the file just added unless the review check is active; after the last
  // it empties the loader's name map and calls `next`. A bundle that fails is logged and passed over. Needs
  // a state (after InitStart).
  void LoadBundleIOS(std::function<void()> next);

  OnBundleProgressChanged bundleProgress;

 protected:
  void OnDestroy() override;

 private:
  void Init();
  void OpenLibs();
  void OpenCJson();
  void InitLuaPath();
  void InitLuaBundle(std::function<void()> next);
  void LoadBundleAndroid(std::function<void()> next);
  engine::Routine AddBundlesOneByOne(std::vector<std::string> list, std::function<void()> next);
  // A function of the state that loads a script through the state's file loader, runs it and returns its
  // results; needs a state.
  engine::LuaFunction ChunkRunner();
  void StartMain();
  void StartLooper();

  std::unique_ptr<LuaLoader> loader;
  std::unique_ptr<engine::LuaState> lua;
  engine::Handle<engine::LuaLooper> loop;
  engine::LuaTable profiler;
  engine::RoutineHandle bundleRoutine_;
  bool mainHasRun_ = false;
};

template <typename... A>
void LuaManager::CallFunction(std::string_view funcName, const A&... args) {
  if (!lua) return;
  engine::LuaFunction f = lua->GetFunction(funcName, false);
  if (!f) return;
  f.Call(args...);
  f.Release();
}

// Util's script calls (declared in foundation/paths/util.h): through the facade's Lua manager, when there is
// one.
template <typename... A>
void Util::CallMethod(std::string_view module, std::string_view func, const A&... args) {
  auto* manager = AppFacade::Instance().GetManager<LuaManager>();
  if (!manager) return;
  manager->CallFunction(fmt::format("{0}.{1}", module, func), args...);
}

}  // namespace Brimwick
