#pragma once
// SceneStageManager: the scripts move the player between the game's scenes as stages. A stage is a script
// table that names its scene ("stageName") and its transit scene ("transitScene") and answers "onExit",
// "onEnter" and "onShow" (called as methods). Four paths: a direct scene switch (LoadScene), a stage
// without scene switch (LoadLocalScene), and two through a transit scene whose transition component drives
// the loading (LoadSceneViaPreloading, LoadChunkScene). A manager on the facade's host object, added by the
// start-up command; its routines run on the Lua manager's component. Main thread only.
//
// A new switch replaces curStage and stageLoader at once; a switch still running keeps what it holds.
// A stage function that is missing or raises an error ends that switch's routine at that step (logged).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base.h"
#include "engine/lua/lua_ref.h"
#include "engine/routine/routine.h"
#include "resources/load_containers.h"

namespace Brimwick {

class LuaManager;

enum class LoadingType : std::int32_t { normal = 1, wulindahui = 2, k3v3 = 3 };

class SceneStageManager : public Manager {
  ZR5_TYPE(SceneStageManager, Manager, "Brimwick.SceneStageManager")

 public:
  using StageLoader = std::shared_ptr<Quillmore::Resources::LoadStageAsync>;

  // Protected call of luaTab[func](luaTab, args...); nothing for a dead table. A missing function or a
  // script error throws engine::LuaError.
  template <typename... A>
  static void CallFunction(const engine::LuaTable& luaTab, const std::string& func, const A&... args);

  // Path A: the stage's scene replaces the current one.
  void LoadScene(const engine::LuaTable& newStage);
  // Path B: no scene load by the manager; `process` (may be empty) gets the smoothed progress.
  void LoadLocalScene(const engine::LuaTable& newStage, std::function<void(float)> process);
  // Path C: through the transit scene, the stage's scene preloaded by the stage loader.
  void LoadSceneViaPreloading(const engine::LuaTable& newStage);
  // Path D: through the transit scene to a chunked scene; its transition loads "<stageName>_Base".
  void LoadChunkScene(const engine::LuaTable& newStage);
  // Resets and forgets the stage loader, when there is one.
  void OnCompleted();

  const engine::LuaTable& curStage() const { return curStage_; }
  const StageLoader& stageLoader() const { return stageLoader_; }
  const std::string& NextSceneName() const { return nextSceneName; }

  // Read and written by scripts only; LoadingType::normal at start.
  static inline std::int32_t loadingType = static_cast<std::int32_t>(LoadingType::normal);

  // Steps `step` once per frame while it answers true, reporting the smoothed progress (a move from the
  // last value towards `progress()` by the frame's delta x 10) to `callback`, then 1.
  static engine::Routine StepSmoothed(std::function<bool()> step, std::function<float()> progress,
                                      std::function<void(float)> callback);

 protected:
  void OnCreate() override;

 private:
  engine::Routine DirectSwitch(engine::LuaTable newStage, std::string stageName);
  engine::Routine LocalSwitch(StageLoader loader, std::function<void(float)> process);
  // Starts `routine` on the Lua manager's component (logged when there is none).
  void RunOnHost(engine::Routine routine);
  // Forgets the stage loader when it is still `loader`.
  void Forget(const StageLoader& loader);

  engine::LuaTable curStage_;
  StageLoader stageLoader_;
  std::string nextSceneName;
  engine::Handle<LuaManager> luaMgr;
};

template <typename... A>
void SceneStageManager::CallFunction(const engine::LuaTable& luaTab, const std::string& func,
                                     const A&... args) {
  if (!luaTab.IsAlive()) return;
  engine::LuaFunction f = luaTab.GetFunction(func);
  if (!f) throw engine::LuaError("the stage has no function " + func);
  f.Call(luaTab, args...);
}

}  // namespace Brimwick
