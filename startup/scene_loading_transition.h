#pragma once
// ASceneLoadingTransition: the base of the component that lives in a transit scene and drives the loading
// there (the scene-stage manager's paths through a transit scene), reporting smoothed progress to
// ProcessAction. Scripts see it under its full name "Quillmore.Brimwick.Controller.Transition
// .ASceneLoadingTransition"; in C++ it stays in Brimwick, beside the manager it works with (a namespace
// Quillmore::Brimwick would hide Brimwick from the code in Quillmore). Main thread only.

#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "startup/scene_stage_manager.h"

namespace Brimwick {

class ASceneLoadingTransition : public engine::Component {
  ZR5_TYPE(ASceneLoadingTransition, engine::Component,
           "Quillmore.Brimwick.Controller.Transition.ASceneLoadingTransition")

 public:
  // The preloading path's loading, to its end: "onEnter" of the manager's current stage with this component
  // and the stage loader; the loader stepped with smoothed progress, then 1; frames until its scene is done
  // (at least one); the manager's OnCompleted; the end of the frame; "onShow" of the current stage.
  engine::Routine OnLoading();
  // The chunk path's loading: the scene "<NextSceneName>_Base" (single mode) stepped with smoothed
  // progress, then 1; one frame; the loader reset.
  engine::Routine OnChunkBaseLoading();

  // The progress callback (0 to 1); may be empty.
  std::function<void(float)> ProcessAction;

  SceneStageManager* ssm() const { return ssm_.Get(); }
  const SceneStageManager::StageLoader& stagerLoader() const { return stagerLoader_; }

 protected:
  // Takes the facade's scene-stage manager and its stage loader as they are now.
  void OnCreate() override;
  void OnStart() override {}
  void OnDestroy() override {}

 private:
  engine::Handle<SceneStageManager> ssm_;
  SceneStageManager::StageLoader stagerLoader_;
};

}  // namespace Brimwick
