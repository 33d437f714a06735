#pragma once
// PreLoadingScene: the behaviour of the transit scene between scene stages. It shows a random loading
// picture, the 18+ logo when the configuration asks for it and the loading bar 100 sorting orders above its
// canvas (itself 1000 above the topmost panel), clears the bundle cache and lets the stage loader run
// (the transition's OnLoading). The scripts remove it with DestroySelf once the next scene is ready. Main
// thread only.
//
// Its object "PreLoading" is kept across scene loads along with `loadingCanvas`, so that the loading goes
// on after the target scene has become active. The fields are set by the scene before the object wakes.

#include <functional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "foundation/services/notices.h"
#include "startup/scene_loading_transition.h"

namespace Brimwick {

class PreLoadingScene : public ASceneLoadingTransition {
  ZR5_TYPE(PreLoadingScene, ASceneLoadingTransition, "Brimwick.PreLoadingScene")

 public:
  static void Describe(engine::TypeBuilder<PreLoadingScene>& t) {
    t.Field("loadingCanvas", &PreLoadingScene::loadingCanvas)
        .Field("backImage", &PreLoadingScene::backImage)
        .Field("canvas", &PreLoadingScene::canvas)
        .Field("logo18Image", &PreLoadingScene::logo18Image);
  }

  // Set by the scripts before the transit scene opens; cleared by DestroySelf.
  static inline bool inPreloading = false;
  static inline std::string prealoadingTips;
  // An object the scripts hand over for removal with the transit scene.
  static inline engine::Handle<engine::SceneObject> loadingPanel;

  // Clears inPreloading and prealoadingTips, destroys loadingPanel (when set) and the object "PreLoading"
  // at once.
  static void DestroySelf();
  // The bar's progress, when there is a bar.
  void OnProgressChanged(float value);

  engine::Handle<engine::SceneObject> loadingCanvas;
  engine::Handle<engine::RawImage> backImage;
  engine::Handle<engine::Canvas> canvas;
  engine::Handle<engine::SceneObject> logo18Image;
  // The loading bar while the scene lives.
  Quillmore::IProgressBar* progressBar = nullptr;
  // Visible to scripts; the code does not use it.
  std::function<void(float)> processAction;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Routine Preload();
};

}  // namespace Brimwick
