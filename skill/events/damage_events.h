#pragma once
// The handler classes of the trajectory and damage-point events, registered by their event names. Their work
// comes with the fight flow; until then each one ends at once when it runs.

#include "engine/core/type_info.h"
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
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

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
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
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
