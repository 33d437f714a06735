#pragma once
// The effect and audio event handlers. "PlayEffect" places pooled skill effects at the acting unit, its
// targets or a camp centre and recycles them after a lifetime in seconds of scaled time (never when the
// lifetime is 0 or less); "BoneEffect" hangs an effect on a node of the model for as long as the clip then
// playing plays; "PlayAudio" plays a skill sound. Effects come from and go back to the skill-effect pool
// through the role manager.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "skill/skill_event_manager.h"

#include "core/sound_manager.h"

namespace Zal::Skill {

class SkillEvent_PlayEffect : public ISkillEvent {
  ZR5_TYPE(SkillEvent_PlayEffect, ISkillEvent, "Zal.Skill.SkillEvent_PlayEffect")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_PlayEffect>& t) {
    t.Attribute(SkillEventAttribute("PlayEffect", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_PlayEffect(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override;

  EventRecord eventData;
  // The effects it created and still owns.
  std::vector<engine::Handle<engine::Transform>> effectList;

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
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override;
  // The clip that played when the effect was hung has ended or was replaced.
  void OnPlayEnd(int fid);

  EventRecord eventData;
  engine::Handle<engine::SceneObject> _effectObj;
  engine::Handle<SceneEntity> _selfFsm;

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
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override {}

  EventRecord eventData;
  std::string extension = "ogg";
  // Found on first use (again once the one found is gone).
  static inline engine::Handle<Brimwick::SoundManager> soundMgr;

 private:
  bool isDead = false;
};

}  // namespace Zal::Skill
