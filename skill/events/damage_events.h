#pragma once
// The damage-point events. "UseSkill" is one damage point (FightManager.AttackEventHandle); "Trajectory"
// launches projectiles along curves from the acting unit to its enemies, makes one damage point when they
// arrive (its own "UseSkill") and shows hit effects on the enemies; "BeHurtAct" does nothing. The flight
// time is in seconds of scaled time; the start delay and the hit-effect lifetimes in seconds of real time.

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "fight/scene_component.h"
#include "skill/skill_event_handler.h"
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

class SkillEvent_Trajectory : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_Trajectory, SkillEventHandler, "Zal.Skill.SkillEvent_Trajectory")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_Trajectory>& t) { DescribeHandler(t, "Trajectory"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;
  // Clearing the fight cancels a flight still in the air (or waiting for its start): it lands nowhere,
  // makes no damage point and gives its projectiles back to the pool. After the landing nothing is left.
  void Destroy() override;

  engine::Handle<SceneEntity> selfFSM;
  // The battle scene's anchors the flight is laid out in, taken when the handler runs.
  engine::Handle<SceneComponent> scene;
  std::vector<int> targetFSMIds;
  engine::Vector3 selfPos;
  std::vector<engine::Handle<engine::Transform>> effectList;
  std::vector<engine::Vector3> beginPosList, centerPosList, targetPosList;
  std::vector<engine::Handle<SceneEntity>> targetFSMList;
  int id = -1;
  float Factor = 0;

 private:
  void PrepareData();
  void CalPostions(int targetId, engine::SceneObject* o, engine::Transform* parent);
  // One step per frame; the routine holds the handler itself, so the flight outlives its listing.
  static engine::Routine Play(std::shared_ptr<SkillEvent_Trajectory> self);
  void Arrive();

 private:
  bool cancelled = false;
};

class SkillEvent_UseSkill : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_UseSkill, SkillEventHandler, "Zal.Skill.SkillEvent_UseSkill")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_UseSkill>& t) { DescribeHandler(t, "UseSkill"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;
};

class SkillEvent_BeHurtAct : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_BeHurtAct, SkillEventHandler, "Zal.Skill.SkillEvent_BeHurtAct")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_BeHurtAct>& t) { DescribeHandler(t, "BeHurtAct"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* /*selfFSM*/) override { SetDead(true); }
};

}  // namespace Zal::Skill
