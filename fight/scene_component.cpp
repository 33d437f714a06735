/*
 * Resolves a camp number or battle position id to the scene's anchors. Waking captures the slot
 * positions and records the component as the fallback that Current uses while the battle camera
 * has bound none. Position lookups return the captured values and root lookups the live anchors,
 * so the two differ once an anchor moves; both pass the id through SlotIndex first.
 */
#include "fight/scene_component.h"

#include "fight/fight_camera.h"
#include "foundation/paths/util.h"

namespace {
engine::Handle<SceneComponent>& CurrentHandle() {
  static engine::Handle<SceneComponent> current;
  return current;
}
}  // namespace

SceneComponent* SceneComponent::Current() {
  if (const FightCamera* camera = FightCamera::Get())
    if (SceneComponent* bound = camera->BattleScene()) return bound;
  return CurrentHandle().Get();
}

void SceneComponent::OnCreate() {
  for (int i = 0; i < kSlots; ++i) {
    mPosList[i] = mPosGoList[i] ? mPosGoList[i]->Position() : engine::Vector3::Zero;
    ePosList[i] = ePosGoList[i] ? ePosGoList[i]->Position() : engine::Vector3::Zero;
  }
  CurrentHandle() = this;
}

void SceneComponent::OnDestroy() {
  // Only the component still on record empties the handle: if a newer one woke before this one
  // went, the newer one stays current.
  if (CurrentHandle().Get() == this) CurrentHandle() = nullptr;
}

engine::Transform* SceneComponent::GetCampCenterTransform(int camp) const {
  if (camp == 1) return campCenter1.Get();
  if (camp == 0) return worldCenter.Get();
  return campCenter2.Get();
}

engine::Transform* SceneComponent::GetCampCasterTransform(int camp) const {
  if (camp == 1) return castCenter1.Get();
  if (camp == 0) return worldCenter.Get();
  return castCenter2.Get();
}

// Id 203 gives slot 3 and index 2; 107 gives slot 7, and 200 slot 0, so both return -1.
int SceneComponent::SlotIndex(int pos) {
  const int slot = pos % 100;
  return slot >= 1 && slot <= kSlots ? slot - 1 : -1;
}

engine::Vector3 SceneComponent::GetPlayerPos(int pos) const {
  const int i = SlotIndex(pos);
  if (i < 0) return engine::Vector3::Zero;
  return pos > 200 ? ePosList[i] : mPosList[i];
}

engine::Transform* SceneComponent::GetPlayerRootTrans(int pos) const {
  const int i = SlotIndex(pos);
  if (i < 0) return nullptr;
  return pos > 200 ? ePosGoList[i].Get() : mPosGoList[i].Get();
}

void SceneComponent::ShowHideBaseLights(bool show) {
  for (const auto& light : sceneLights)
    if (light) light->SetActive(show);
}

void SceneComponent::Reset() {
  for (const auto* timeline :
       {&victoryTimeLine, &kBossTimeLinePath, &usualSkillAttackTimeLine, &battleStartTimeLine})
    if (*timeline) (*timeline)->SetActive(false);
}

void SceneComponent::ClearRemainEff() {
  for (const auto* list : {&mPosGoList, &ePosGoList})
    for (const auto& anchor : *list) {
      if (anchor) Brimwick::Util::ClearChild(anchor.Get());
    }
}
