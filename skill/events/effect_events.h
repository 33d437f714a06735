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
#include "skill/skill_event_handler.h"
#include "skill/skill_event_manager.h"

#include "core/sound_manager.h"

namespace Zal::Skill {

class SkillEvent_PlayEffect : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_PlayEffect, SkillEventHandler, "Zal.Skill.SkillEvent_PlayEffect")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_PlayEffect>& t) { DescribeHandler(t, "PlayEffect"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override;

  // The effects it created and still owns.
  std::vector<engine::Handle<engine::Transform>> effectList;
};

class SkillEvent_BoneEffect : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_BoneEffect, SkillEventHandler, "Zal.Skill.SkillEvent_BoneEffect")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_BoneEffect>& t) { DescribeHandler(t, "BoneEffect"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override;
  // The clip that played when the effect was hung has ended or was replaced.
  void OnPlayEnd(int fid);

  engine::Handle<engine::SceneObject> _effectObj;
  engine::Handle<SceneEntity> _selfFsm;
};

class SkillEvent_PlayAudio : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_PlayAudio, SkillEventHandler, "Zal.Skill.SkillEvent_PlayAudio")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_PlayAudio>& t) { DescribeHandler(t, "PlayAudio"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;

  std::string extension = "ogg";
  // Found on first use (again once the one found is gone).
  static inline engine::Handle<Brimwick::SoundManager> soundMgr;
};

}  // namespace Zal::Skill
