#pragma once
// The handler classes of the movement events, registered by their event names. Their work comes with the
// fight flow; until then each one ends at once when it runs.

#include "engine/core/type_info.h"
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

class SkillEvent_MoveToTarget : public ISkillEvent {
  ZR5_TYPE(SkillEvent_MoveToTarget, ISkillEvent, "Zal.Skill.SkillEvent_MoveToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_MoveToTarget>& t) {
    t.Attribute(SkillEventAttribute("MoveToTarget", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_MoveToTarget(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_JumpToTarget : public ISkillEvent {
  ZR5_TYPE(SkillEvent_JumpToTarget, ISkillEvent, "Zal.Skill.SkillEvent_JumpToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_JumpToTarget>& t) {
    t.Attribute(SkillEventAttribute("JumpToTarget", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_JumpToTarget(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_JumpBack : public ISkillEvent {
  ZR5_TYPE(SkillEvent_JumpBack, ISkillEvent, "Zal.Skill.SkillEvent_JumpBack")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_JumpBack>& t) {
    t.Attribute(SkillEventAttribute("JumpBack", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_JumpBack(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_GoBack : public ISkillEvent {
  ZR5_TYPE(SkillEvent_GoBack, ISkillEvent, "Zal.Skill.SkillEvent_GoBack")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_GoBack>& t) {
    t.Attribute(SkillEventAttribute("GoBack", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_GoBack(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_RotateToTarget : public ISkillEvent {
  ZR5_TYPE(SkillEvent_RotateToTarget, ISkillEvent, "Zal.Skill.SkillEvent_RotateToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_RotateToTarget>& t) {
    t.Attribute(SkillEventAttribute("RotateToTarget", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_RotateToTarget(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_RotateReset : public ISkillEvent {
  ZR5_TYPE(SkillEvent_RotateReset, ISkillEvent, "Zal.Skill.SkillEvent_RotateReset")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_RotateReset>& t) {
    t.Attribute(SkillEventAttribute("RotateReset", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_RotateReset(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

}  // namespace Zal::Skill
