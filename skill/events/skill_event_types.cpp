/*
 * Enters the skill-event handler classes in the engine's type registry, after the skill library's
 * own types. A handler class left out of this list is not registered here.
 */
#include "skill/events/skill_event_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "skill/events/camera_events.h"
#include "skill/events/damage_events.h"
#include "skill/events/effect_events.h"
#include "skill/events/move_events.h"
#include "skill/skill_types.h"

namespace Zal::Skill {

void RegisterSkillEventTypes() {
  // One flag for the whole process: concurrent callers wait until the first has finished, and
  // later calls pass straight through.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSkillTypes();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_101_CameraShake>();
    // The leading colons make lookup start in the global namespace, where this class and the two
    // others written this way are declared; the rest are in Zal::Skill. Dropping them would start
    // the search in the enclosing namespace.
    engine::TypeRegistry::Register<::SkillEvent_103_TimeScale>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_107_VistrelCamera>();
    engine::TypeRegistry::Register<::SkillEvent_109_VistrelCameraUsualSkill>();
    engine::TypeRegistry::Register<::SkillEvent_110_VistrelCameraBossSkill>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_MoveToTarget>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_JumpToTarget>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_JumpBack>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_GoBack>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_RotateToTarget>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_RotateReset>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_PlayEffect>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_BoneEffect>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_PlayAudio>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_Trajectory>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_UseSkill>();
    engine::TypeRegistry::Register<Zal::Skill::SkillEvent_BeHurtAct>();
  });
}

}  // namespace Zal::Skill
