/*
 * Runs the delay, start and move states of a mover from OnUpdate and offers the helpers that
 * concrete movers call from Begin and Move. Begin gets its own frame and Move runs from the next
 * one. End may come from the start step or from a progress rule, so it has to cope with an effect
 * that was never spawned.
 */
#include "skill/template/skill_mover.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "fight/scene_entity.h"
#include "skill/skill_effect_cache.h"

template <typename Base>
void SkillMover<Base>::StartSkill(float speed) {
  // A fight-speed mover is left out because OnUpdate already scales its delay every frame;
  // shortening it here too would count the speed twice.
  if (Clock() == SkillMoverClock::frameTime && !this->destroyed) delay = SkillBase::SpeedDelay(delay, speed);
}

template <typename Base>
bool SkillMover<Base>::CanStart(const Skill& skill) const {
  return skill.startGo && skill.targetGo && this->enableParticle;
}

template <typename Base>
void SkillMover<Base>::OnCreate() {
  if (MovesEffects() && !this->enableParticle) this->DestroySelf();
}

template <typename Base>
void SkillMover<Base>::OnUpdate() {
  if (this->destroyed) return;
  float step = engine::Time::DeltaTime();
  if (Clock() == SkillMoverClock::fightSpeed) {
    this->playSpeed = SkillBase::FightSpeed();
    step *= this->playSpeed;
  }
  if (state == SkillMoveState::delay) {
    delay -= step;
    // A delay of 0 passes on the first frame, and the start step follows in that same frame.
    if (delay > 0) return;
    state = SkillMoveState::start;
  }
  if (state == SkillMoveState::start) {
    Skill* s = this->skill.Get();
    if (!s || !CanStart(*s)) {
      // The state stays `start` here, so End has to finish the part or this step would run again
      // next frame.
      End();
      return;
    }
    Begin(*s);
    state = SkillMoveState::move;
    return;
  }
  Move(step);
}

template <typename Base>
bool SkillMover<Base>::AdvanceInTime(float& curTime, float time, float step, float& t) {
  curTime += step;
  t = FlightParameter(curTime, time);
  // With time 2, curTime 1.9 and step 0.2 the parameter is 1.05, so End runs. Callers must return
  // on false, since the part is then over.
  if (t < 1) return true;
  End();
  return false;
}

template <typename Base>
engine::Transform* SkillMover<Base>::SpawnEffect(engine::Object* setting, bool autoDestroy,
                                                 engine::Transform* parent) {
  engine::SceneObject* prototype = SkillBase::TemplateOf(setting);
  if (!prototype) return nullptr;
  engine::Transform* effect = SkillEffectCache::SkillEffectPool().Spawn(prototype, parent);
  if (effect && autoDestroy) SkillBase::GetOrAddNamed(effect->GetSceneObject(), "ParticleParentAutoDestroy");
  return effect;
}

template <typename Base>
engine::Vector3 SkillEffectMover<Base>::StartMount(const Skill& skill) const {
  return SkillBase::MountPoint(skill.startGo.Get(), mountOfStartGo)->Position();
}

template <typename Base>
void SkillEffectMover<Base>::PlaceOnPath(const std::vector<engine::Vector3>& path, float t, EaseType ease) {
  engine::Transform* effect = particleGo.Get();
  if (!effect) return;
  effect->SetPosition(SkillPath::PointOnPath(path, t, ease));
  // The position is set first because the look direction starts from it. Past t = 0.95 the
  // look-ahead asks for a parameter above 1.
  if (orientToPath) effect->LookAt(SkillPath::PointOnPath(path, t + 0.05f, ease));
}

template <typename Base>
bool SkillEffectMover<Base>::MoveStraight(engine::Vector3 to, float length, float within) {
  engine::Transform* effect = particleGo.Get();
  if (!effect) return false;
  // Arrival is judged after the move: from 3 units away a length of 5 lands on `to`, and the
  // distance is 0.
  effect->SetPosition(engine::Vector3::MoveTowards(effect->Position(), to, length));
  if (orientToPath) effect->LookAt(to);
  return engine::Vector3::Distance(effect->Position(), to) <= within;
}

// The member bodies live in this file, so a new Base needs its lines here as well as the extern
// ones in the header.
template class SkillMover<SkillBase>;
template class SkillMover<SendTargetEventBase>;
template class SkillEffectMover<SkillBase>;
template class SkillEffectMover<SendTargetEventBase>;
