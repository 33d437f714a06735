#include "skill/template/skill_movers.h"

#include <cmath>
#include <cstddef>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/math/quaternion.h"
#include "fight/fight_manager.h"
#include "fight/scene_entity.h"
#include "skill/skill_effect_cache.h"
#include "view/effects/effect_lifetime.h"

namespace {

using engine::Transform;
using engine::Vector3;

float Dt() {
  return engine::Time::DeltaTime();
}

// Flight parameter; a zero time is over at once.
float Progress(float curTime, float time) {
  return time > 0 ? curTime / time : 1.0f;
}

Quillmore::PoolCache::CachePoolAsync& Pool() {
  return SkillEffectCache::SkillEffectPool();
}

// An instance of the effect template from the skill effect pool, at the root; none without a template.
Transform* Spawn(engine::Object* setting, bool autoDestroy, Transform* parent = nullptr) {
  engine::SceneObject* prototype = SkillBase::TemplateOf(setting);
  if (!prototype) return nullptr;
  Transform* effect = Pool().Spawn(prototype, parent);
  if (effect && autoDestroy) SkillBase::GetOrAddNamed(effect->GetSceneObject(), "ParticleParentAutoDestroy");
  return effect;
}

void PlaceOnPath(Transform* effect, const std::vector<Vector3>& path, float t, EaseType ease, bool orient) {
  effect->SetPosition(SkillPath::PointOnPath(path, t, ease));
  if (orient) effect->LookAt(SkillPath::PointOnPath(path, t + 0.05f, ease));
}

// The middle point that bends the curve from start to end: the midpoint raised on each world axis by half
// the distance times the tangent of that axis's angle.
Vector3 BendPoint(Vector3 start, Vector3 end, Vector3 degrees) {
  const Vector3 d = end - start;
  const float half = d.Magnitude() * 0.5f;
  const float k = engine::Math::Deg2Rad;
  return start + d * 0.5f +
         half * Vector3(std::tan(degrees.x * k), std::tan(degrees.y * k), std::tan(degrees.z * k));
}

// The skill's caster and main target when the part can start: a skill, its caster, (when asked) its main
// target and effects on.
bool Ready(const SkillBase& part, bool needTarget) {
  Skill* s = part.skill.Get();
  return s && s->startGo && (!needTarget || s->targetGo) && part.enableParticle;
}

// The hit message of the straight movers: unless the server confirms the cast.
void SendUnlessConfirmed(SendTargetEventBase& part) {
  Skill* s = part.skill.Get();
  const bool confirmed = s && s->needFeedback;
  if (!confirmed && part.sendTargetEvent) part.GetSceneObject()->SendMessage("ApplyTargetEvent");
}

// Removes an effect the curve movers flew: back to the pool when it is one of its instances, else
// destroyed.
void RemoveEffect(Transform* effect) {
  if (!effect) return;
  if (Pool().IsSpawned(effect))
    Pool().Despawn(effect);
  else
    engine::Destroy(effect->GetSceneObject());
}

// Counts a mover's start delay down by `step`; true once it has run out (the state has then moved on from
// the delay).
bool DelayRunsOut(SkillMoveState& state, float& delay, float step) {
  if (state != SkillMoveState::delay) return true;
  delay -= step;
  if (delay > 0) return false;
  state = SkillMoveState::start;
  return true;
}

}  // namespace

// ---- SkillMoveToTargetInTime ----

void SkillMoveToTargetInTime::OnCreate() {
  if (!enableParticle) DestroySelf();
}

void SkillMoveToTargetInTime::StartSkill(float speed) {
  if (!destroyed) delay = SpeedDelay(delay, speed);
}

void SkillMoveToTargetInTime::OnUpdate() {
  if (destroyed) return;
  if (!DelayRunsOut(state, delay, Dt())) return;
  if (state == SkillMoveState::start) {
    if (!Ready(*this, true)) {
      MoveToTargetEnd();
      return;
    }
    Transform* from = MountPoint(skill->startGo.Get(), mountOfStartGo);
    mountTargetGo = MountPoint(skill->targetGo.Get(), mountOfTargetGo);
    particleGo = Spawn(particle.Get(), particleAutoDestroy);
    if (particleGo) particleGo->SetLocalPosition(Vector3::Zero);
    path = {from->Position(), mountTargetGo->Position()};
    curTime = 0;
    state = SkillMoveState::move;
    return;
  }
  curTime += Dt();
  const float t = Progress(curTime, time);
  if (t >= 1) {
    MoveToTargetEnd();
    return;
  }
  Transform* effect = particleGo.Get();
  Transform* mount = mountTargetGo.Get();
  if (!effect || !mount) return;
  path[1] = mount->Position();
  PlaceOnPath(effect, path, t, easeType, orientToPath);
}

void SkillMoveToTargetInTime::MoveToTargetEnd() {
  if (destroyed) return;
  if (Transform* effect = particleGo.Get()) Pool().Despawn(effect);
  particleGo = nullptr;
  DestroySelf();
}

// ---- SkillMoveToTargetInSpeed ----

void SkillMoveToTargetInSpeed::OnCreate() {
  if (!enableParticle) DestroySelf();
}

void SkillMoveToTargetInSpeed::StartSkill(float speed) {
  if (!destroyed) delay = SpeedDelay(delay, speed);
}

void SkillMoveToTargetInSpeed::OnUpdate() {
  if (destroyed) return;
  if (!DelayRunsOut(state, delay, Dt())) return;
  if (state == SkillMoveState::start) {
    if (!Ready(*this, true)) {
      StartTargetEvent();
      return;
    }
    Transform* from = MountPoint(skill->startGo.Get(), mountOfStartGo);
    mountTargetGo = MountPoint(skill->targetGo.Get(), mountOfTargetGo);
    particleGo = Spawn(particle.Get(), false);
    if (particleGo) particleGo->SetPosition(from->Position());
    state = SkillMoveState::move;
    return;
  }
  Transform* effect = particleGo.Get();
  Transform* mount = mountTargetGo.Get();
  if (!effect || !mount) {
    StartTargetEvent();
    return;
  }
  const Vector3 to = mount->Position();
  effect->SetPosition(Vector3::MoveTowards(effect->Position(), to, speed * Dt()));
  if (orientToPath) effect->LookAt(to);
  if (Vector3::Distance(effect->Position(), to) <= 0.01f) StartTargetEvent();
}

void SkillMoveToTargetInSpeed::StartTargetEvent() {
  if (destroyed) return;
  if (immediateDeleteParticle && particleGo) engine::Destroy(particleGo->GetSceneObject());
  SendUnlessConfirmed(*this);
  DestroySelf();
}

// ---- SkillMoveToTargetInSpeedAdd ----

void SkillMoveToTargetInSpeedAdd::OnCreate() {
  if (!enableParticle) DestroySelf();
}

void SkillMoveToTargetInSpeedAdd::StartSkill(float /*speed*/) {}

void SkillMoveToTargetInSpeedAdd::OnUpdate() {
  if (destroyed) return;
  playSpeed = FightSpeed();
  const float dt = Dt();
  if (!DelayRunsOut(state, delay, dt * playSpeed)) return;
  if (state == SkillMoveState::start) {
    if (!Ready(*this, true)) {
      StartTargetEvent();
      return;
    }
    Transform* from = MountPoint(skill->startGo.Get(), mountOfStartGo);
    mountTargetGo = MountPoint(skill->targetGo.Get(), mountOfTargetGo);
    particleGo = Spawn(flyParticle.Get(), false);
    if (Transform* effect = particleGo.Get()) {
      effect->SetPosition(from->Position());
      effect->SetLocalScale(Vector3::One);
      // The end of its life hands the effect back to the skill effect pool.
      engine::SceneObject* object = effect->GetSceneObject();
      ParticleDieDeal* end = object->GetComponent<ParticleDieDeal>();
      if (!end) end = object->AddComponent<ParticleDieDeal>();
      end->cachePool = &Pool();
    }
    _curSpeed = speedInit;
    state = SkillMoveState::move;
    return;
  }
  Transform* effect = particleGo.Get();
  Transform* mount = mountTargetGo.Get();
  if (!effect || !mount) {
    StartTargetEvent();
    return;
  }
  const Vector3 to = mount->Position();
  const float step = (_curSpeed * 2 + speedAdd * dt * playSpeed) * 0.5f * dt * playSpeed;
  effect->SetPosition(Vector3::MoveTowards(effect->Position(), to, step));
  _curSpeed += speedAdd * dt;
  if (orientToPath) effect->LookAt(to);
  if (Vector3::Distance(effect->Position(), to) <= 1.0f) StartTargetEvent();
}

void SkillMoveToTargetInSpeedAdd::StartTargetEvent() {
  if (destroyed) return;
  if (Skill* s = skill.Get()) {
    if (Transform* effect = particleGo.Get()) {
      if (auto* end = effect->GetSceneObject()->GetComponent<ParticleDieDeal>())
        end->PlayEnd();
      else
        Pool().Despawn(effect);
    }
    engine::SceneObject* prototype = TemplateOf(targetParticle.Get());
    if (prototype && duanCnt >= 0 && static_cast<std::size_t>(duanCnt) < s->targetGos.size()) {
      // Copied: spawning may wake components that change the record.
      const auto group = s->targetGos[static_cast<std::size_t>(duanCnt)];
      for (const auto& target : group) {
        SceneEntity* unit = target.Get();
        if (!unit || !unit->model || !unit->model->ActiveSelf()) continue;
        Transform* mount = MountPoint(unit, mountOfTargetGo);
        Transform* hit = Spawn(targetParticle.Get(), particleAutoDestroy);
        if (!hit) continue;
        hit->SetParent(mount, false);
        hit->SetLocalPosition(Vector3::Zero);
        hit->SetLocalRotation(engine::Quaternion::Identity);
        hit->SetLocalScale(Vector3::One);
        GetOrAddNamed(hit->GetSceneObject(), "ParticleSpeedDeal");
      }
    }
    SendUnlessConfirmed(*this);
  }
  DestroySelf();
}

// ---- SkillMoveToPositionInSpeed ----

void SkillMoveToPositionInSpeed::OnCreate() {
  if (!enableParticle) DestroySelf();
}

void SkillMoveToPositionInSpeed::StartSkill(float speed) {
  if (!destroyed) delay = SpeedDelay(delay, speed);
}

void SkillMoveToPositionInSpeed::OnUpdate() {
  if (destroyed) return;
  if (!DelayRunsOut(state, delay, Dt())) return;
  if (state == SkillMoveState::start) {
    if (!Ready(*this, false)) {
      StartTargetEvent();
      return;
    }
    Transform* from = MountPoint(skill->startGo.Get(), mountOfStartGo);
    mountTargetVec = skill->targetPos;
    particleGo = Spawn(particle.Get(), false);
    if (particleGo) particleGo->SetPosition(from->Position());
    state = SkillMoveState::move;
    return;
  }
  Transform* effect = particleGo.Get();
  if (!effect) {
    StartTargetEvent();
    return;
  }
  effect->SetPosition(Vector3::MoveTowards(effect->Position(), mountTargetVec, speed * Dt()));
  if (orientToPath) effect->LookAt(mountTargetVec);
  if (Vector3::Distance(effect->Position(), mountTargetVec) <= 0.01f) StartTargetEvent();
}

void SkillMoveToPositionInSpeed::StartTargetEvent() {
  if (destroyed) return;
  if (immediateDeleteParticle && particleGo) engine::Destroy(particleGo->GetSceneObject());
  Skill* s = skill.Get();
  if (s && s->needFeedback)
    sendMessage = true;
  else if (sendTargetEvent)
    GetSceneObject()->SendMessage("ApplyTargetEvent");
  DestroySelf();
}

// ---- SkillMoveToPositionInTime ----

void SkillMoveToPositionInTime::OnCreate() {
  if (!enableParticle) DestroySelf();
}

void SkillMoveToPositionInTime::StartSkill(float /*speed*/) {}

void SkillMoveToPositionInTime::OnUpdate() {
  if (destroyed) return;
  const float dt = Dt() * FightSpeed();
  if (!DelayRunsOut(state, delay, dt)) return;
  if (state == SkillMoveState::start) {
    if (!Ready(*this, false)) {
      MoveToTargetEnd();
      return;
    }
    const Vector3 from = MountPoint(skill->startGo.Get(), mountOfStartGo)->Position();
    mountTargetVec = skill->targetPos;
    particleGo =
        Spawn(particle.Get(), particleAutoDestroy, FightManager::Instance()->otherEffectParent.Get());
    if (particleGo) particleGo->SetLocalPosition(Vector3::Zero);
    path = {from + pathStartOffset, (from + mountTargetVec) / 2 + pathMiddleOffset,
            mountTargetVec + pathEndOffset};
    curTime = 0;
    state = SkillMoveState::move;
    return;
  }
  curTime += dt;
  const float t = Progress(curTime, time);
  if (t >= 1) {
    MoveToTargetEnd();
    return;
  }
  if (Transform* effect = particleGo.Get()) PlaceOnPath(effect, path, t, easeType, orientToPath);
}

void SkillMoveToPositionInTime::MoveToTargetEnd() {
  if (destroyed) return;
  if (Transform* effect = particleGo.Get()) Pool().Despawn(effect);
  particleGo = nullptr;
  DestroySelf();
}

// ---- SkillCurveToTargetInSpeed ----

void SkillCurveToTargetInSpeed::OnCreate() {
  if (!enableParticle) DestroySelf();
}

void SkillCurveToTargetInSpeed::StartSkill(float speed) {
  if (!destroyed) delay = SpeedDelay(delay, speed);
}

void SkillCurveToTargetInSpeed::OnUpdate() {
  if (destroyed) return;
  if (!DelayRunsOut(state, delay, Dt())) return;
  if (state == SkillMoveState::start) {
    if (!Ready(*this, true)) {
      StartTargetEvent();
      return;
    }
    const Vector3 from = MountPoint(skill->startGo.Get(), mountOfStartGo)->Position();
    mountTargetGo = MountPoint(skill->targetGo.Get(), mountOfTargetGo);
    particleGo = Spawn(particle.Get(), false);
    if (particleGo) particleGo->SetPosition(from);
    path = {from, from, from};
    state = SkillMoveState::move;
    return;
  }
  Transform* effect = particleGo.Get();
  Transform* mount = mountTargetGo.Get();
  if (!effect || !mount || Vector3::Distance(effect->Position(), mount->Position()) <= 0.01f) {
    StartTargetEvent();
    return;
  }
  path[2] = mount->Position();
  path[1] = BendPoint(path[0], path[2], deviationDegree);
  const float length = SkillPath::PathLength(path);
  if (movePosition > length) movePosition = length;
  movePosition = engine::Math::MoveTowards(movePosition, length, speed * Dt());
  if (movePosition >= length) {
    StartTargetEvent();
    return;
  }
  PlaceOnPath(effect, path, movePosition / length, EaseType::linear, orientToPath);
}

void SkillCurveToTargetInSpeed::StartTargetEvent() {
  if (destroyed) return;
  if (immediateDeleteParticle) RemoveEffect(particleGo.Get());
  // This mover reports the hit whatever the cast's settings say.
  GetSceneObject()->SendMessage("ApplyTargetEvent");
  DestroySelf();
}

// ---- SkillCurveToTargetInTime ----

void SkillCurveToTargetInTime::OnCreate() {
  if (!enableParticle) DestroySelf();
}

void SkillCurveToTargetInTime::StartSkill(float speed) {
  if (!destroyed) delay = SpeedDelay(delay, speed);
}

void SkillCurveToTargetInTime::OnUpdate() {
  if (destroyed) return;
  if (!DelayRunsOut(state, delay, Dt())) return;
  if (state == SkillMoveState::start) {
    if (!Ready(*this, true)) {
      StartTargetEvent();
      return;
    }
    const Vector3 from = MountPoint(skill->startGo.Get(), mountOfStartGo)->Position();
    mountTargetGo = MountPoint(skill->targetGo.Get(), mountOfTargetGo);
    particleGo = Spawn(particle.Get(), false);
    if (particleGo) particleGo->SetLocalPosition(Vector3::Zero);
    path = {from, from, from};
    curTime = 0;
    state = SkillMoveState::move;
    return;
  }
  curTime += Dt();
  const float t = Progress(curTime, time);
  if (t >= 1) {
    StartTargetEvent();
    return;
  }
  Transform* effect = particleGo.Get();
  Transform* mount = mountTargetGo.Get();
  if (!effect || !mount) return;
  path[2] = mount->Position();
  path[1] = BendPoint(path[0], path[2], deviationDegree);
  PlaceOnPath(effect, path, t, easeType, orientToPath);
}

void SkillCurveToTargetInTime::StartTargetEvent() {
  if (destroyed) return;
  if (immediateDeleteParticle) RemoveEffect(particleGo.Get());
  SendUnlessConfirmed(*this);
  DestroySelf();
}

// ---- the caster movers ----

void SkillCasterMover::OnUpdate() {
  if (destroyed) return;
  const float dt = Dt() * FightSpeed();
  if (!DelayRunsOut(state, delay, dt)) return;
  if (state == SkillMoveState::start) {
    Skill* s = skill.Get();
    if (!s || !s->startGo) {
      Arrive();
      return;
    }
    path = MakePath(*s);
    curTime = 0;
    state = SkillMoveState::move;
    return;
  }
  curTime += dt;
  const float t = Progress(curTime, time);
  if (t >= 1) {
    Arrive();
    return;
  }
  // The common ground alone has no path and moves nothing.
  Skill* s = skill.Get();
  if (s && s->startGo && !path.empty())
    s->startGo->GetTransform()->SetLocalPosition(SkillPath::PointOnPath(path, t, easeType));
}

std::vector<Vector3> SkillPlayerMoveToPosistionInTime::MakePath(const Skill& s) const {
  return {s.orgPos, s.movePos};
}

std::vector<Vector3> SkillPlayerMoveBackInTime::MakePath(const Skill& s) const {
  return {s.movePos, s.orgPos};
}

void SkillPlayerMoveBackInTime::Arrive() {
  Skill* s = skill.Get();
  if (s && s->startGo) s->startGo->GetTransform()->SetLocalPosition(s->orgPos);
  DestroySelf();
}
