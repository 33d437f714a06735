/*
 * Moves between stages by swapping curStage_ and stageLoader_ and calling the stage tables'
 * functions. LoadScene and LoadLocalScene finish the switch in routines started through RunOnHost,
 * while LoadSceneViaPreloading and LoadChunkScene prepare the state and load the transit scene,
 * whose transition component reads that state back. The routines hold their own reference to the
 * loader, so a newer switch can replace the member while they wait.
 */
#include "startup/scene_stage_manager.h"

#include <algorithm>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/scene/scenes.h"

namespace Brimwick {

using Quillmore::Resources::LoadStageAsync;

void SceneStageManager::OnCreate() {
  luaMgr = AppFacade::Instance().GetManager<LuaManager>();
}

void SceneStageManager::RunOnHost(engine::Routine routine) {
  // An empty handle is looked up again, so a Lua manager that appears after OnCreate is still
  // found, and then remembered.
  LuaManager* host = luaMgr.Get();
  if (!host) host = AppFacade::Instance().GetManager<LuaManager>();
  if (!host) {
    engine::Log::Error("SceneStageManager: no Lua manager to run the stage switch on");
    return;
  }
  luaMgr = host;
  host->StartRoutine(std::move(routine));
}

void SceneStageManager::Forget(const StageLoader& loader) {
  // Compares before clearing: when a newer switch has stored its own loader, the routine that
  // finishes late leaves that one in place.
  if (stageLoader_ == loader) stageLoader_.reset();
}

engine::Routine SceneStageManager::StepSmoothed(std::function<bool()> step, std::function<float()> progress,
                                                std::function<void(float)> callback) {
  float smoothed = 0.0f;
  while (step()) {
    // With a 0.02 s frame t is 0.2, so a progress of 0.5 is reported as 0.1, then 0.18. The clamp
    // keeps a frame longer than 0.1 s from overshooting the target.
    const float t = std::clamp(engine::Time::DeltaTime() * 10.0f, 0.0f, 1.0f);
    smoothed += (progress() - smoothed) * t;
    if (callback) callback(smoothed);
    co_await engine::NextFrame{};
  }
  if (callback) callback(1.0f);
}

// ---- Path A ----

void SceneStageManager::LoadScene(const engine::LuaTable& newStage) {
  std::string stageName = newStage.Get<std::string>("stageName").value_or("");
  RunOnHost(DirectSwitch(newStage, std::move(stageName)));
}

// Both arguments are taken by value, because the routine goes on after LoadScene has returned and
// its reference parameter may have ended.
engine::Routine SceneStageManager::DirectSwitch(engine::LuaTable newStage, std::string stageName) {
  const engine::LuaTable previous = curStage_;
  curStage_ = newStage;
  CallFunction(previous, "onExit");
  stageLoader_ = std::make_shared<LoadStageAsync>();
  const StageLoader loader = stageLoader_;
  CallFunction(newStage, "onEnter", loader);
  while (loader->MoveNext()) co_await engine::NextFrame{};
  // The load starts once the loader has no more steps. The wait after it ends only when the active
  // scene reports exactly this name, so stageName must be the form ActiveName gives.
  engine::Scenes::Load(stageName);
  while (engine::Scenes::ActiveName() != stageName) co_await engine::NextFrame{};
  loader->Reset();
  Forget(loader);
  co_await engine::EndOfFrame{};
  CallFunction(newStage, "onShow");
}

// ---- Path B ----

void SceneStageManager::LoadLocalScene(const engine::LuaTable& newStage, std::function<void(float)> process) {
  const engine::LuaTable previous = curStage_;
  curStage_ = newStage;
  stageLoader_ = std::make_shared<LoadStageAsync>();
  const StageLoader loader = stageLoader_;
  // Called before the routine is made, so the old stage has left before LocalSwitch can call
  // onEnter.
  CallFunction(previous, "onExit");
  RunOnHost(LocalSwitch(loader, std::move(process)));
}

engine::Routine SceneStageManager::LocalSwitch(StageLoader loader, std::function<void(float)> process) {
  CallFunction(curStage_, "onEnter", this, loader);
  engine::Routine stepping = StepSmoothed([loader] { return loader->MoveNext(); },
                                          [loader] { return loader->Progress; }, std::move(process));
  co_await std::move(stepping);
  while (!loader->IsSceneDone()) co_await engine::NextFrame{};
  loader->Reset();
  Forget(loader);
  co_await engine::EndOfFrame{};
  CallFunction(curStage_, "onShow");
}

// ---- Paths C and D: the transit scene's transition component goes on ----

void SceneStageManager::LoadSceneViaPreloading(const engine::LuaTable& newStage) {
  const engine::LuaTable previous = curStage_;
  curStage_ = newStage;
  nextSceneName = newStage.Get<std::string>("stageName").value_or("");
  const std::string transit = newStage.Get<std::string>("transitScene").value_or("");
  // The loader and the next scene's name must be set before the transit scene loads, since the
  // transition component copies the loader in its OnCreate.
  stageLoader_ = std::make_shared<LoadStageAsync>(nextSceneName);
  CallFunction(previous, "onExit");
  engine::Scenes::Load(transit);
}

void SceneStageManager::LoadChunkScene(const engine::LuaTable& newStage) {
  const engine::LuaTable previous = curStage_;
  curStage_ = newStage;
  nextSceneName = newStage.Get<std::string>("stageName").value_or("");
  const std::string transit = newStage.Get<std::string>("transitScene").value_or("");
  // The loader gets no scene name on this path; the transition builds the name itself from
  // nextSceneName.
  stageLoader_ = std::make_shared<LoadStageAsync>();
  CallFunction(previous, "onExit");
  engine::Scenes::Load(transit);
}

void SceneStageManager::OnCompleted() {
  // With no loader left there is nothing to reset, so a repeated call does nothing.
  if (!stageLoader_) return;
  stageLoader_->Reset();
  stageLoader_.reset();
}

}  // namespace Brimwick
