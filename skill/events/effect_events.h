#pragma once
// The handler classes of the effect and audio events, registered by their event names. Their work comes with
// the fight flow; until then each one ends at once when it runs.

#include "engine/core/type_info.h"
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

class SkillEvent_PlayEffect : public ISkillEvent {
  ZR5_TYPE(SkillEvent_PlayEffect, ISkillEvent, "Zal.Skill.SkillEvent_PlayEffect")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_PlayEffect>& t) {
    t.Attribute(SkillEventAttribute("PlayEffect", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_PlayEffect(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_BoneEffect : public ISkillEvent {
  ZR5_TYPE(SkillEvent_BoneEffect, ISkillEvent, "Zal.Skill.SkillEvent_BoneEffect")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_BoneEffect>& t) {
    t.Attribute(SkillEventAttribute("BoneEffect", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_BoneEffect(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

class SkillEvent_PlayAudio : public ISkillEvent {
  ZR5_TYPE(SkillEvent_PlayAudio, ISkillEvent, "Zal.Skill.SkillEvent_PlayAudio")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_PlayAudio>& t) {
    t.Attribute(SkillEventAttribute("PlayAudio", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_PlayAudio(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* /*selfFSM*/) override { isDead = true; }
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

}  // namespace Zal::Skill
