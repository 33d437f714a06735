#pragma once
// SceneComponent: the named anchors a battle scene offers to the fight code: the slot anchors of both sides,
// the world centre, the camp centres and caster points, the parent of loose effects, four timeline objects
// and the base lights. The scene data sets the references; when the component wakes it captures the slot
// positions. Battle position ids: above 200 side 2 (enemy), any other side 1; the slot is the id modulo
// 100, 1 to 6, stored at index slot - 1. Not visible to scripts.
//
// The current one (Current()) is the one the battle camera has bound (fight/fight_camera.h); until the
// camera has bound one, the most recently woken live component.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"

class SceneComponent : public engine::Component {
  ZR5_TYPE(SceneComponent, engine::Component, "SceneComponent")

 public:
  static constexpr int kSlots = 6;

  engine::Handle<engine::Transform> sceneRoot;
  engine::Handle<engine::Transform> worldCenter;
  engine::Handle<engine::Transform> campCenter1, campCenter2;
  engine::Handle<engine::Transform> castCenter1, castCenter2;
  engine::Handle<engine::Transform> bossPos;
  engine::Handle<engine::Transform> otherEffectTrans;
  engine::Handle<engine::SceneObject> victoryTimeLine;
  engine::Handle<engine::SceneObject> kBossTimeLinePath;
  engine::Handle<engine::SceneObject> usualSkillAttackTimeLine;
  engine::Handle<engine::SceneObject> battleStartTimeLine;
  // World positions of the slot anchors, captured when the component wakes (zero for a missing anchor).
  std::array<engine::Vector3, kSlots> mPosList{}, ePosList{};
  std::array<engine::Handle<engine::Transform>, kSlots> mPosGoList, ePosGoList;
  std::vector<engine::Handle<engine::SceneObject>> sceneLights;

  // The battle scene's anchors now in use: the camera's, else the most recently woken; or none.
  static SceneComponent* Current();

  // campCenter1 for camp 1, worldCenter for camp 0, campCenter2 for every other camp.
  engine::Transform* GetCampCenterTransform(int camp) const;
  // castCenter1 for camp 1, worldCenter for camp 0, castCenter2 for every other camp.
  engine::Transform* GetCampCasterTransform(int camp) const;
  // The captured slot position of a battle position id; zero for an id whose slot is not 1 to 6.
  engine::Vector3 GetPlayerPos(int pos) const;
  // The live slot anchor of a battle position id; none for an id whose slot is not 1 to 6.
  engine::Transform* GetPlayerRootTrans(int pos) const;
  void ShowHideBaseLights(bool show);
  // Deactivates the four timeline objects.
  void Reset();
  // Destroys every child of every slot anchor, side 1 first, each anchor's children from the last.
  void ClearRemainEff();

  // Slot index 0 to 5 of an id, or -1 when its slot is outside 1 to 6.
  static int SlotIndex(int pos);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};
