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
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

class SkillEvent_Trajectory : public ISkillEvent {
  ZR5_TYPE(SkillEvent_Trajectory, ISkillEvent, "Zal.Skill.SkillEvent_Trajectory")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_Trajectory>& t) {
    t.Attribute(SkillEventAttribute("Trajectory", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_Trajectory(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* selfFSM) override;
  // A flight in progress goes on after its handler was destroyed.
  void Destroy() override {}

  EventRecord eventData;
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
  bool isDead = false;
};

class SkillEvent_UseSkill : public ISkillEvent {
  ZR5_TYPE(SkillEvent_UseSkill, ISkillEvent, "Zal.Skill.SkillEvent_UseSkill")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_UseSkill>& t) {
    t.Attribute(SkillEventAttribute("UseSkill", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_UseSkill(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_BeHurtAct : public ISkillEvent {
  ZR5_TYPE(SkillEvent_BeHurtAct, ISkillEvent, "Zal.Skill.SkillEvent_BeHurtAct")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_BeHurtAct>& t) {
    t.Attribute(SkillEventAttribute("BeHurtAct", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_BeHurtAct(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

}  // namespace Zal::Skill
