/*
 * Drives the preloading transit screen. OnCreate sets up the canvas, the random picture and the
 * progress bar and binds ProcessAction, which must happen before OnStart launches Preload, because
 * OnLoading passes that callback on. Smoothed progress then arrives in OnProgressChanged, and
 * OnDestroy hides the bar and releases the picture.
 */
#include "startup/scenes/pre_loading_scene.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "foundation/config/user_config.h"
#include "network/network_manager.h"
#include "resources/asset_bundle_manager.h"
#include "startup/scenes/external_texture_reader.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/panels/panel_manager.h"

namespace Brimwick {

void PreLoadingScene::OnCreate() {
  ASceneLoadingTransition::OnCreate();
  // The panel manager is made on first use.
  PanelManager* panels = PanelManager::Instance();
  if (engine::Canvas* c = canvas.Get()) {
    c->worldCamera = panels ? panels->uiCamera() : nullptr;
    c->GetTransform()->SetLocalScale(engine::Vector3(1, 1, 1));
    // Without a panel manager this gives 10 + 1000 = 1010. It is set before the progress bar is
    // made, whose canvas adds 100 to it and so lands at 1110.
    c->sortingOrder = (panels ? panels->GetCurDepth() : 10) + 1000;
  }
  if (engine::SceneObject* logo = logo18Image.Get()) logo->SetActive(Config::User_Config::show18Img);
  if (panels) panels->ShowHideMainUI(false);
  if (ExternalTextureReader* reader = ExternalTextureReader::GetInstance())
    reader->LoadLoadingTexture(backImage.Get());
  progressBar = Quillmore::ProgressBarManager::Show(false, true);
  if (auto* bar = dynamic_cast<Quillmore::ProgressBar*>(progressBar)) {
    if (engine::SceneObject* barObject = bar->progressGo())
      if (auto* barCanvas = barObject->GetComponent<engine::Canvas>())
        barCanvas->sortingOrder = (canvas ? canvas->sortingOrder : 0) + 100;
  }
  if (progressBar && !prealoadingTips.empty()) progressBar->SetMessage(prealoadingTips, true);
  // The callback is copied into the stepping routine, so it holds a handle rather than a bare this
  // and does nothing once the component is gone.
  engine::Handle<PreLoadingScene> self(this);
  ProcessAction = [self](float value) {
    if (PreLoadingScene* scene = self.Get()) scene->OnProgressChanged(value);
  };
}

void PreLoadingScene::OnStart() {
  ASceneLoadingTransition::OnStart();
  NetworkManager::isKickOut = false;
  StartRoutine(Preload());
  if (engine::SceneObject* kept = loadingCanvas.Get()) engine::KeepAcrossLoads(kept);
}

engine::Routine PreLoadingScene::Preload() {
  co_await engine::EndOfFrame{};
  // The bundles are cleared before OnLoading calls onEnter and steps the stage loader, so the
  // clear does not fall in the middle of that work.
  if (Quillmore::AssetBundleManager* bundles = Quillmore::AssetBundleManager::Instance()) bundles->Clear();
  engine::Routine loading = OnLoading();
  co_await std::move(loading);
}

void PreLoadingScene::OnProgressChanged(float value) {
  // The pointer is compared with the manager's current bar before it is used, so a bar that has
  // since been replaced is not touched.
  if (progressBar && Quillmore::ProgressBarManager::Instance().curProgressBar() == progressBar)
    progressBar->UpdateProgress(value);
}

void PreLoadingScene::OnDestroy() {
  if (progressBar && Quillmore::ProgressBarManager::Instance().curProgressBar() == progressBar)
    progressBar->Hide();
  progressBar = nullptr;
  // The reader keeps handed-out pictures until they are destroyed, so skipping this would leave
  // one more picture in memory for each visit.
  if (engine::RawImage* image = backImage.Get()) ExternalTextureReader::DestroyPicture(image->texture);
  ASceneLoadingTransition::OnDestroy();
}

void PreLoadingScene::DestroySelf() {
  inPreloading = false;
  engine::SceneObject* preloading = engine::SceneObject::Find("PreLoading");
  if (engine::SceneObject* panel = loadingPanel.Get()) engine::DestroyImmediate(panel);
  loadingPanel = nullptr;
  // With the tips empty, OnCreate sets no message on the bar.
  prealoadingTips.clear();
  // Comes last: no member is used after it, which matters if the destroyed object carries this
  // component.
  if (preloading) engine::DestroyImmediate(preloading);
}

}  // namespace Brimwick
