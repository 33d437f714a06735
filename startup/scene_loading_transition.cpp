/*
 * Runs the part of a stage switch that happens inside a transit scene. OnCreate takes the manager
 * and its loader, and the two loading routines step a loader through StepSmoothed, which gets a
 * copy of ProcessAction, so the callback must be set before that point.
 */
#include "startup/scene_loading_transition.h"

#include "core/facade.h"
#include "engine/log/log.h"
#include "resources/scene_loader.h"

namespace Brimwick {

void ASceneLoadingTransition::OnCreate() {
  ssm_ = AppFacade::Instance().GetManager<SceneStageManager>();
  if (SceneStageManager* manager = ssm_.Get()) stagerLoader_ = manager->stageLoader();
}

engine::Routine ASceneLoadingTransition::OnLoading() {
  SceneStageManager* manager = ssm_.Get();
  // The local copy shares ownership, so the loader outlives the waits below even when the manager
  // drops its own reference.
  const SceneStageManager::StageLoader loader = stagerLoader_;
  if (!manager || !loader) {
    engine::Log::Error("{}: no scene-stage manager or stage loader to load with", Name());
    co_return;
  }
  SceneStageManager::CallFunction(manager->curStage(), "onEnter", this, loader);
  engine::Routine stepping = SceneStageManager::StepSmoothed(
      [loader] { return loader->MoveNext(); }, [loader] { return loader->Progress; }, ProcessAction);
  co_await std::move(stepping);
  do {
    co_await engine::NextFrame{};
  } while (!loader->IsSceneDone());
  // The manager is fetched from the handle again after a wait, because it may have been destroyed
  // in the meantime.
  if (SceneStageManager* m = ssm_.Get()) m->OnCompleted();
  co_await engine::EndOfFrame{};
  if (SceneStageManager* m = ssm_.Get()) SceneStageManager::CallFunction(m->curStage(), "onShow");
}

engine::Routine ASceneLoadingTransition::OnChunkBaseLoading() {
  SceneStageManager* manager = ssm_.Get();
  if (!manager) co_return;
  // Shared because both lambdas and this routine use the loader; a next scene "Town" gives
  // "Town_Base".
  auto loader = std::make_shared<Quillmore::Resources::SceneLoader>(manager->NextSceneName() + "_Base",
                                                                    engine::LoadSceneMode::Single);
  engine::Routine stepping = SceneStageManager::StepSmoothed(
      [loader] { return loader->MoveNext(); }, [loader] { return loader->Progress(); }, ProcessAction);
  co_await std::move(stepping);
  co_await engine::NextFrame{};
  loader->Reset();
}

}  // namespace Brimwick
