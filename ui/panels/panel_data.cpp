/*
 * Applies a panel record to its live objects: sorting order, drawing, tweened showing and survival
 * across scene loads. AddOrder places the canvas, ShowHide switches it at once or through the
 * tweens, and Release empties the record for reuse. The handles can go dead when the scene drops
 * an object, so they are tested before use.
 */
#include "ui/panels/panel_data.h"

#include "engine/anim/particle_system.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "ui/panels/panel_manager.h"

namespace Brimwick {

namespace {
// Persistent panels live under the manager's persistent root, where they were on screen; the root is kept
// across scene loads, and so everything under it.
void KeepAcross(engine::SceneObject* object) {
  if (PanelManager* manager = PanelManager::Instance())
    object->GetTransform()->SetParent(manager->MainUIRoot()->GetTransform(), true);
  else
    engine::KeepAcrossLoads(object);
}
}  // namespace

void PanelData::SetDontDestroy(bool value) {
  mDontDestroy = value;
  if (value && mainGO) KeepAcross(mainGO.Get());
}

void PanelData::SetPanelObject(engine::SceneObject* object) {
  mainGO = object;
  if (mDontDestroy && object) KeepAcross(object);
}

void PanelData::AddOrder(int depth, int offset) {
  // With a step of 10, depth 2 gives 2 * 10 + 10 = 30; an offset of 500 puts the canvas at 530
  // while order stays 30.
  order = depth * PanelManager::OFFSET_ORDER + START_ORDER;
  if (order < 0) engine::Log::Error("panel order < 0!");
  if (canvas) canvas->sortingOrder = order + offset;
}

void PanelData::ResetSubPanelOrder(engine::SceneObject* subPanel) {
  if (!subPanel) return;
  for (engine::ParticleSystem* particles : subPanel->GetComponentsInChildren<engine::ParticleSystem>(true))
    for (engine::Renderer* r : particles->GetSceneObject()->GetComponentsInChildren<engine::Renderer>(true))
      r->sortingOrder = order;
}

void PanelData::ResetOrder() {
  if (!mainGO) return;
  if (canvas) canvas->sortingOrder = 0;
  order = 0;
}

void PanelData::EnableDrawing(bool enabled) {
  if (canvas) canvas->SetEnabled(enabled);
  for (const auto& r : Raycaster)
    if (r) r->SetEnabled(enabled);
}

void PanelData::ShowHide(bool showHide, bool rightNow) {
  // Set before the tweens run, so a panel that is still fading out already counts as hidden
  // wherever activeSelf is read.
  activeSelf = showHide;
  if (uiTweenFade && uiTweenPosition && !rightNow) {
    if (showHide) {
      EnableDrawing(true);
      uiTweenFade->Reset();
      uiTweenFade->Play();
      uiTweenPosition->Reset();
      uiTweenPosition->Play();
    } else {
      // The fade's reverse end resets the order and switches drawing off.
      uiTweenFade->PlayReverse();
      uiTweenPosition->PlayReverse();
    }
    return;
  }
  EnableDrawing(showHide);
}

void PanelData::Release() {
  subUiList.clear();
  canvas = nullptr;
  Raycaster.clear();
  behaviour = nullptr;
  uiTweenFade = nullptr;
  uiTweenPosition = nullptr;
  Weight = 0;
  Name.clear();
  // mDontDestroy may still be true here, but a null object is not reparented, so clearing in this
  // order moves nothing.
  SetPanelObject(nullptr);
  order = 0;
  SetDontDestroy(false);
  isMainUi = false;
  PanelType = EPanelType::NormalUI;
}

}  // namespace Brimwick
