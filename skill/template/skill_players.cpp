/*
 * Puts pooled effects and random sounds of a skill at its caster, its targets or fixed places. A
 * countdown in OnUpdate or a hit event leads to the part's play method, which checks what it
 * needs, spawns, places the result and ends the part. The parts share the skill record, read at
 * the moment of playing, so positions and targets are those of that moment. Delayed calls and
 * events can reach a part that has already ended, which is why the entry points test destroyed
 * first.
 */
#include "skill/template/skill_players.h"

#include <cstddef>
#include <string_view>

#include "core/facade.h"
#include "core/sound_manager.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "fight/fight_camera.h"
#include "fight/fight_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/paths/util.h"
#include "skill/skill_const.h"
#include "skill/skill_effect_cache.h"

namespace {

// Without the effects library's components the effect is left as spawned.
void GetOrAdd(engine::SceneObject* effect, std::string_view typeName) {
  SkillBase::GetOrAddNamed(effect, typeName);
}

// Position, rotation and scale are all overwritten, so the values the pool handed over do not
// matter; a zero local puts the effect exactly on the mount.
void Settle(engine::Transform* effect, engine::Transform* parent, engine::Vector3 local) {
  effect->SetParent(parent, false);
  effect->SetLocalPosition(local);
  effect->SetLocalRotation(engine::Quaternion::Identity);
  effect->SetLocalScale(engine::Vector3::One);
}

}  // namespace

engine::SceneObject* SkillParticlePart::Template() const {
  return TemplateOf(particle.Get());
}

// Callers that pass true may use skill->startGo without another test; those that pass false must
// check the caster themselves.
bool SkillParticlePart::CanPlay(bool needCaster) const {
  Skill* s = skill.Get();
  return Template() && enableParticle && s && (!needCaster || s->startGo);
}

// The effect comes back without a parent and unplaced, so each caller has to position it and to
// expect null.
engine::Transform* SkillParticlePart::SpawnEffect(bool speed) const {
  engine::Transform* effect = SkillEffectCache::SkillEffectPool().Spawn(Template(), nullptr);
  if (!effect) return nullptr;
  engine::SceneObject* object = effect->GetSceneObject();
  if (particleAutoDestroy) GetOrAdd(object, "ParticleParentAutoDestroy");
  Brimwick::Util::ResetShader(object);
  if (speed) GetOrAdd(object, "ParticleSpeedDeal");
  return effect;
}

// The frame is subtracted before the test, so a delay of 0 acts on the first update. With delay
// 0.5 and frames of 0.25 s, speed 2 acts on the first frame and speed 1 on the second. It stays
// true afterwards, so the caller must end the part.
bool SkillParticlePart::CountDown() {
  if (destroyed) return false;
  delay -= engine::Time::DeltaTime() * FightSpeed();
  return delay <= 0;
}

// The later call finds its method by name, so a part using this has to register PlayParticle in
// Describe. A delay of 1 at speed 2 becomes 0.5, worked out once at the hit.
void SkillParticlePart::ScheduleOnHit() {
  if (destroyed) return;
  playSpeed = FightSpeed();
  // A fight speed of 0 or less divides as the smallest positive one: a delay of 0 still plays at once.
  CallLater("PlayParticle", delay / FightManager::SpeedDivisor());
}

void SkillParticlePart::EndOnClear() {
  if (!destroyed) DestroySelf();
}

// CanPlay tests enableParticle as well, so a part that does not call this still shows nothing but
// lives until its event.
void SkillParticlePart::EndWhenDark() {
  if (!enableParticle) DestroySelf();
}

void SkillPlayStartParticle::PlayParticle() {
  if (destroyed) return;
  if (CanPlay(true)) {
    engine::Transform* mount = MountPoint(skill->startGo.Get(), mountOfStartGo);
    if (engine::Transform* effect = SpawnEffect(true)) {
      if (particleMoveWithParent) {
        Settle(effect, mount, distance);
      } else {
        // Only position and rotation are set here; the scale stays as spawned.
        effect->SetPosition(mount->Position());
        effect->SetRotation(particleRotateWithParent ? mount->Rotation() : engine::Quaternion::Identity);
      }
    }
  }
  // Outside the checks on purpose of the countdown: a part that could not play must end too, or it
  // would try again on every frame.
  DestroySelf();
}

void SkillPlayTargetParticle::PlayOnTargets(bool speed) {
  if (!CanPlay(false)) return;
  const auto& groups = skill->targetGos;
  if (duanCnt < 0 || static_cast<std::size_t>(duanCnt) >= groups.size()) return;
  // The group is copied: spawning may wake components that change the record.
  const auto group = groups[static_cast<std::size_t>(duanCnt)];
  for (const auto& target : group) {
    SceneEntity* unit = target.Get();
    // Each handle is resolved on its own turn, so a missing or inactive target is skipped and the
    // rest still get their effect.
    if (!unit || !unit->model || !unit->model->ActiveSelf()) continue;
    engine::Transform* mount = MountPoint(unit, mountOfTargetGo);
    if (engine::Transform* effect = SpawnEffect(speed)) Settle(effect, mount, posOffset);
  }
}

void SkillPlayTargetParticle::PlayParticle() {
  if (destroyed) return;
  PlayOnTargets(false);
  DestroySelf();
}

// PlayParticle is not virtual: this one hides the base's, and the empty OnUpdate keeps the base's
// countdown from playing the effect before the hit.
void SkillEventPlayTargetParticle::PlayParticle() {
  // An end in between ("ClearTargetEvent") means the hit will not happen: nothing plays, nothing counts.
  if (destroyed) return;
  PlayOnTargets(true);
  DestroySelf();
}

void SkillPlayPositionParticle::PlayParticle() {
  if (destroyed) return;
  if (CanPlay(false)) {
    if (engine::Transform* effect = SpawnEffect(false)) {
      effect->SetParent(FightManager::Instance()->otherEffectParent.Get(), true);
      SceneEntity* caster = skill->startGo.Get();
      // Without a caster or its data the part counts as not on side 2.
      const bool enemySide = caster && caster->charData && caster->charData->camp == 2;
      FightCamera* camera = FightCamera::Get();
      SceneComponent* scene = camera ? camera->BattleScene() : nullptr;
      engine::Transform* centre = nullptr;
      // For a caster of camp 2, posType 1 gives campCenter2 and posType 2 gives campCenter1.
      // Without a camera or scene the centre stays null and the position is left alone.
      if (scene && posType == 1) centre = (enemySide ? scene->campCenter2 : scene->campCenter1).Get();
      if (scene && posType == 2) centre = (enemySide ? scene->campCenter1 : scene->campCenter2).Get();
      if (centre) effect->SetLocalPosition(centre->LocalPosition());
      effect->SetLocalScale(engine::Vector3::One);
      effect->SetLocalRotation(engine::Quaternion::Identity);
    }
  }
  DestroySelf();
}

void SkillEventPlayPositionParticle::PlayParticle() {
  if (destroyed) return;
  if (CanPlay(false)) {
    if (engine::Transform* effect = SpawnEffect(true)) {
      // Read when the delay is over, not when the hit event arrives.
      effect->SetPosition(skill->targetPos);
      effect->SetLocalRotation(engine::Quaternion::Identity);
      effect->SetLocalScale(engine::Vector3::One);
    }
  }
  DestroySelf();
}

void SkillEventPlayYuLeiParticle::PlayParticle() {
  if (destroyed) return;
  if (CanPlay(false)) {
    SceneEntity* caster = skill->startGo.Get();
    const bool enemySide = caster && caster->charData && caster->charData->camp == 2;
    const auto& places =
        enemySide ? SkillConst::SKILL_YULEI_TARGET_LIST1 : SkillConst::SKILL_YULEI_TARGET_LIST0;
    for (const engine::Vector3& place : places) {
      // Each place has its own instance, so a failed spawn leaves out that place alone.
      if (engine::Transform* effect = SpawnEffect(true)) {
        effect->SetPosition(place);
        effect->SetLocalRotation(engine::Quaternion::Identity);
        effect->SetLocalScale(engine::Vector3::One);
      }
    }
  }
  DestroySelf();
}

void SkillPlayAreaRandomParticle::StartSkill(float speed) {
  if (destroyed) return;
  delay = SpeedDelay(delay, speed);
}

// The first effect comes one full duration after the delay. With no delay, duration 0.5, two
// effects and frames of 0.25 s, they appear on frames 2 and 4, and the part ends on frame 4. A
// duration of 0 gives one effect per frame.
void SkillPlayAreaRandomParticle::OnUpdate() {
  if (destroyed) return;
  const float dt = engine::Time::DeltaTime();
  delay -= dt;
  if (delay > 0) return;
  startTime += dt;
  if (startTime >= duration && particleNums >= 1) {
    PlaceOne();
    startTime = 0;
    // Counted even when PlaceOne placed nothing, so the part is sure to end.
    --particleNums;
  }
  // A count authored below 0 ends the part as 0 does.
  if (particleNums <= 0) DestroySelf();
}

void SkillPlayAreaRandomParticle::PlaceOne() {
  if (!CanPlay(true)) return;
  engine::Transform* mount = MountPoint(skill->startGo.Get(), mountOfStartGo);
  engine::Transform* effect = SpawnEffect(false);
  if (!effect) return;
  // Both axes are drawn separately, so corners lie up to about 1.41 times the radius away; the
  // height comes from distance alone.
  const float x = Brimwick::Util::Random(-radius, radius);
  const float z = Brimwick::Util::Random(-radius, radius);
  effect->SetParent(mount, false);
  effect->SetLocalPosition(distance + engine::Vector3(x, 0, z));
  effect->SetLocalRotation(engine::Quaternion::Identity);
}

void SkillSoundPart::AddSound(engine::Vector3 position, float startDelay) {
  if (sounds.empty()) return;
  auto& manager = soundMgr();
  // Looked up on first need and stored through the reference, so later sounds reuse it.
  if (!manager) manager = Brimwick::AppFacade::Instance().GetManager<Brimwick::SoundManager>();
  Brimwick::SoundManager* sound = manager.Get();
  if (!sound) return;
  // The index needs the upper bound to be excluded: three names allow 0 to 2.
  const int index = Brimwick::Util::Random(0, static_cast<int>(sounds.size()));
  if (minPitch > maxPitch) maxPitch = minPitch;
  sound->PlaySkillSound(sounds[static_cast<std::size_t>(index)], volume, startDelay, position, priority, loop,
                        minPitch, maxPitch, extension);
}

void SkillPlayStartSound::OnUpdate() {
  if (destroyed) return;
  delay -= engine::Time::DeltaTime() * FightSpeed();
  if (delay > 0) return;
  Skill* s = skill.Get();
  // The delay is 0 or slightly negative by now: 0.5 with frames of 0.3 at speed 1 goes to 0.2,
  // then -0.1, and -0.1 is passed on.
  if (s && s->startGo && !sounds.empty()) AddSound(s->startGo->GetTransform()->Position(), delay);
  DestroySelf();
}

// Unlike the effect parts, this acts inside the event itself and hands the delay to the sound
// manager without dividing it by the fight speed.
void SkillPlayTargetSound::ApplyTargetEvent() {
  if (destroyed) return;
  Skill* s = skill.Get();
  if (!sounds.empty() && s && s->startGo && duanCnt >= 0 &&
      static_cast<std::size_t>(duanCnt) < s->targetGos.size()) {
    const auto group = s->targetGos[static_cast<std::size_t>(duanCnt)];
    for (std::size_t i = 0; i < group.size(); ++i) {
      SceneEntity* unit = group[i].Get();
      if (!unit) continue;
      // The limit counts places, not sounds: if the first of three targets is gone, only the
      // second is heard.
      if (i >= 2) break;
      AddSound(unit->GetTransform()->Position(), delay);
    }
  }
  DestroySelf();
}

void SkillPlayTargetSound::ClearTargetEvent() {
  if (!destroyed) DestroySelf();
}
