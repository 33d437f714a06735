#pragma once
// SkillDelayToTarget: the part that reports a cast back after its delay: to the scripts
// (HEROSKILLMGR.SendSkillPb) when the server confirms the cast and the caster is the player's own unit, else
// as the hit message to the skill object when asked to. It reports at most once.

#include "engine/core/type_info.h"
#include "skill/template/skill_base.h"

class SkillDelayToTarget : public SendTargetEventBase {
  ZR5_TYPE(SkillDelayToTarget, SendTargetEventBase, "SkillDelayToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillDelayToTarget>& t) {
    t.Field("delay", &SkillDelayToTarget::delay)
        .Method("StartTargetEvent", &SkillDelayToTarget::StartTargetEvent);
  }

  // Unless finished: the fight-speed delay rule, then StartTargetEvent after `delay` seconds.
  void StartSkill(float speed) override;
  // Reports (see above) and finishes.
  void StartTargetEvent();

  // Seconds before the report.
  float delay = 0;
};
