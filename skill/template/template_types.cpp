/*
 * Hands the template skill's component classes to the engine's type registry in one flat list,
 * from the skill root and its parts to the buffs, the areas and the editor. BootApplication calls
 * it before it queues the first scene, so the entries exist by the time a scene or template names
 * one. The only state kept here is a once-flag, which makes later calls return without touching
 * the registry.
 */
#include "skill/template/template_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "skill/template/buff_manager.h"
#include "skill/template/cast_skill.h"
#include "skill/template/skill_area.h"
#include "skill/template/skill_base.h"
#include "skill/template/skill_camera_parts.h"
#include "skill/template/skill_closeup_movers.h"
#include "skill/template/skill_condition_parts.h"
#include "skill/template/skill_delay_to_target.h"
#include "skill/template/skill_editor.h"
#include "skill/template/skill_lightning_parts.h"
#include "skill/template/skill_movers.h"
#include "skill/template/skill_players.h"
#include "skill/template/skill_unit_parts.h"
#include "skill/template/skill_volley_movers.h"

// Nothing here discovers classes: a new component needs its own line in the list, with the header
// that defines it included above. A class left out still compiles, so the gap shows only at run
// time, when something asks the registry for that type.
void RegisterSkillTemplateTypes() {
  // Static, so the flag outlives the call; an automatic local would be fresh each time and the
  // list would run again.
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished the list, so none returns with it
  // half done. If a registration throws, the exception reaches the caller, the flag stays unset
  // and the next call starts again from SkillBase, repeating the entries already made.
  std::call_once(once, [] {
    engine::TypeRegistry::Register<SkillBase>();
    engine::TypeRegistry::Register<Skill>();
    engine::TypeRegistry::Register<SendTargetEventBase>();
    engine::TypeRegistry::Register<SkillDelayToTarget>();
    engine::TypeRegistry::Register<SkillClearParticle>();
    engine::TypeRegistry::Register<CastSkill>();
    engine::TypeRegistry::Register<SkillParticlePart>();
    engine::TypeRegistry::Register<SkillPlayStartParticle>();
    engine::TypeRegistry::Register<SkillPlayTargetParticle>();
    engine::TypeRegistry::Register<SkillEventPlayTargetParticle>();
    engine::TypeRegistry::Register<SkillPlayPositionParticle>();
    engine::TypeRegistry::Register<SkillEventPlayPositionParticle>();
    engine::TypeRegistry::Register<SkillEventPlayYuLeiParticle>();
    engine::TypeRegistry::Register<SkillPlayAreaRandomParticle>();
    engine::TypeRegistry::Register<SkillSoundPart>();
    engine::TypeRegistry::Register<SkillPlayStartSound>();
    engine::TypeRegistry::Register<SkillPlayTargetSound>();
    engine::TypeRegistry::Register<SkillMoveToTargetInTime>();
    engine::TypeRegistry::Register<SkillMoveToTargetInSpeed>();
    engine::TypeRegistry::Register<SkillMoveToTargetInSpeedAdd>();
    engine::TypeRegistry::Register<SkillMoveToPositionInSpeed>();
    engine::TypeRegistry::Register<SkillMoveToPositionInTime>();
    engine::TypeRegistry::Register<SkillCurveToTargetInSpeed>();
    engine::TypeRegistry::Register<SkillCurveToTargetInTime>();
    engine::TypeRegistry::Register<SkillCasterMover>();
    engine::TypeRegistry::Register<SkillPlayerMoveToPosistionInTime>();
    engine::TypeRegistry::Register<SkillPlayerMoveBackInTime>();
    engine::TypeRegistry::Register<SkillPlayStartAnimate>();
    engine::TypeRegistry::Register<SkillPlayTargetAnimate>();
    engine::TypeRegistry::Register<SkillPlayTargetAnimateByTime>();
    engine::TypeRegistry::Register<SkillPlayHurtRetreat>();
    engine::TypeRegistry::Register<SkillTargetDuanCount>();
    engine::TypeRegistry::Register<SkillPlayCameraNormalSkill>();
    engine::TypeRegistry::Register<SkillPlayCameraBack>();
    engine::TypeRegistry::Register<SkillPlayCameraShake>();
    engine::TypeRegistry::Register<SkillStartShakeCamera>();
    engine::TypeRegistry::Register<SkillTargetShakeCamera>();
    engine::TypeRegistry::Register<SkillIntonateStillToTarget>();
    engine::TypeRegistry::Register<SkillDrawHurt>();
    engine::TypeRegistry::Register<SkillFovScale>();
    engine::TypeRegistry::Register<SkillLineWave>();
    engine::TypeRegistry::Register<SkillPlayLightning>();
    engine::TypeRegistry::Register<SkillPlayStartLightning>();
    engine::TypeRegistry::Register<BuffManager>();
    engine::TypeRegistry::Register<BuffScript>();
    engine::TypeRegistry::Register<BuffBingDeal>();
    engine::TypeRegistry::Register<SkillArea>();
    engine::TypeRegistry::Register<PreSkillArea>();
    engine::TypeRegistry::Register<PreSkillCircleTip>();
    engine::TypeRegistry::Register<PreSkillLineTip>();
    engine::TypeRegistry::Register<PreSkillSectorTip>();
    engine::TypeRegistry::Register<SkillEditor>();
    engine::TypeRegistry::Register<SkillMoveToPositionInTimes>();
    engine::TypeRegistry::Register<SkillFlyToBoomBase>();
    engine::TypeRegistry::Register<SkillFlyToBoomBeizer>();
    engine::TypeRegistry::Register<SkillFlyToBoom>();
    engine::TypeRegistry::Register<SkillPlayTeXie>();
    engine::TypeRegistry::Register<SkillPlayYuLei>();
  });
}
