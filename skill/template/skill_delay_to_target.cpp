/*
 * Waits out the adjusted delay and then makes one report, either to the scripts or as a hit
 * message, before it finishes. The two ways exclude each other: a skill that needs feedback sends
 * no hit message, even when its caster is not the player's own unit.
 */
#include "skill/template/skill_delay_to_target.h"

#include <string>

#include "core/script/lua_manager.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "fight/scene_entity.h"
#include "foundation/paths/util.h"

void SkillDelayToTarget::StartSkill(float speed) {
  if (destroyed) return;
  delay = SpeedDelay(delay, speed);
  CallLater("StartTargetEvent", delay);
}

void SkillDelayToTarget::StartTargetEvent() {
  if (destroyed) return;
  Skill* s = skill.Get();
  if (!s) {
    DestroySelf();
    return;
  }
  if (s->needFeedback) {
    SceneEntity* caster = s->startGo.Get();
    if (caster && caster->GetSceneObject()->Name().find("Self") != std::string::npos) {
      const std::string& name = s->GetSceneObject()->Name();
      int skillId = 0;
      try {
        // The id is the name up to the first underscore: "1203_5" gives 1203. Without an
        // underscore the whole name is converted.
        skillId = Brimwick::Util::Int(engine::Value(name.substr(0, name.find('_'))));
      } catch (const engine::Error& e) {
        // A script renamed the object: there is no id to report.
        engine::Log::Error("skill object '{}' has no skill id: {}", name, e.what());
        DestroySelf();
        return;
      }
      SceneEntity* target = s->targetGo.Get();
      // A target that is gone is reported as id 0, with the skill's stored target position in its
      // place.
      const engine::Vector3 targetPos = target ? target->GetTransform()->Position() : s->targetPos;
      Brimwick::Util::CallMethod("HEROSKILLMGR", "SendSkillPb", skillId, caster->GetTransform()->Position(),
                                 targetPos, target ? target->id : 0, s->timestamp);
    }
  } else if (sendTargetEvent) {
    GetSceneObject()->SendMessage("ApplyTargetEvent");
  }
  DestroySelf();
}
