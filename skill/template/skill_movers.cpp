/*
 * Implements the concrete movers as Begin, Move and End steps driven by SkillMover::OnUpdate.
 * Begin reads the start mount, spawns the effect and resets the progress; Move reads the target
 * mount again each frame, or uses a position stored at the start, and places the effect. Timed
 * movers end through AdvanceInTime, and those moved by speed call their own finishing method on
 * arrival. The finishing methods check `destroyed` first, because they are also registered by name
 * and may be called from outside the flight.
 */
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

// This is the pool SpawnEffect takes from, so effects given back here return to where they came
// from.
Quillmore::PoolCache::CachePoolAsync& Pool() {
  return SkillEffectCache::SkillEffectPool();
}

// The middle point that bends the curve from start to end: the midpoint raised on each world axis by half
// the distance times the tangent of that axis's angle.
Vector3 BendPoint(Vector3 start, Vector3 end, Vector3 degrees) {
  // From (0,0,0) to (10,0,0) with degrees (0,45,0), half is 5 and tan 45° is 1, so the middle
  // point is (5,5,0). Near 90° the tangent grows without bound and throws the point far away.
  const Vector3 d = end - start;
  const float half = d.Magnitude() * 0.5f;
  const float k = engine::Math::Deg2Rad;
  return start + d * 0.5f +
         half * Vector3(std::tan(degrees.x * k), std::tan(degrees.y * k), std::tan(degrees.z * k));
}

// The hit message of the straight movers: unless the server confirms the cast.
void SendUnlessConfirmed(SendTargetEventBase& part) {
  Skill* s = part.skill.Get();
  const bool confirmed = s && s->needFeedback;
  // Without a skill nothing counts as confirmed, so sendTargetEvent alone decides.
  if (!confirmed && part.sendTargetEvent) part.GetSceneObject()->SendMessage("ApplyTargetEvent");
}

// Removes an effect the curve movers flew: back to the pool when it is one of its instances, else
// destroyed.
void RemoveEffect(Transform* effect) {
  if (!effect) return;
  // Only an instance the pool has handed out may go back to it.
  if (Pool().IsSpawned(effect))
    Pool().Despawn(effect);
  else
    engine::Destroy(effect->GetSceneObject());
}

}  // namespace

// ---- SkillMoveToTargetInTime ----

void SkillMoveToTargetInTime::Begin(Skill& s) {
  const Vector3 from = StartMount(s);
  // The target is used without a test because CanStart has already required it.
  mountTargetGo = MountPoint(s.targetGo.Get(), mountOfTargetGo);
  particleGo = SpawnEffect(particle.Get(), particleAutoDestroy);
  // The effect stays at its local origin until the first Move, one frame later, puts it on the
  // path.
  if (particleGo) particleGo->SetLocalPosition(Vector3::Zero);
  path = {from, mountTargetGo->Position()};
  curTime = 0;
}

void SkillMoveToTargetInTime::Move(float step) {
  float t = 0;
  if (!AdvanceInTime(curTime, time, step, t)) return;
  Transform* mount = mountTargetGo.Get();
  // If the effect or mount disappears, the effect is no longer placed, but the time runs on and
  // the part still ends when it is up.
  if (!particleGo || !mount) return;
  // Only the end point follows the target; the start stays where the caster's mount was in Begin.
  path[1] = mount->Position();
  PlaceOnPath(path, t, easeType);
}

void SkillMoveToTargetInTime::MoveToTargetEnd() {
  if (destroyed) return;
  if (Transform* effect = particleGo.Get()) Pool().Despawn(effect);
  // The pooled instance may be handed to another user, so this part must not keep a handle to it.
  particleGo = nullptr;
  DestroySelf();
}

// ---- SkillMoveToTargetInSpeed ----

void SkillMoveToTargetInSpeed::Begin(Skill& s) {
  const Vector3 from = StartMount(s);
  mountTargetGo = MountPoint(s.targetGo.Get(), mountOfTargetGo);
  particleGo = SpawnEffect(particle.Get(), false);
  if (particleGo) particleGo->SetPosition(from);
}

void SkillMoveToTargetInSpeed::Move(float step) {
  Transform* mount = mountTargetGo.Get();
  // A lost effect or mount counts as arrival, so the hit is still reported and the part does not
  // hang.
  if (!particleGo || !mount || MoveStraight(mount->Position(), speed * step, 0.01f)) StartTargetEvent();
}

void SkillMoveToTargetInSpeed::StartTargetEvent() {
  if (destroyed) return;
  // Without immediateDeleteParticle the effect is left where it is.
  if (immediateDeleteParticle && particleGo) engine::Destroy(particleGo->GetSceneObject());
  SendUnlessConfirmed(*this);
  DestroySelf();
}

// ---- SkillMoveToTargetInSpeedAdd ----

void SkillMoveToTargetInSpeedAdd::Begin(Skill& s) {
  const Vector3 from = StartMount(s);
  mountTargetGo = MountPoint(s.targetGo.Get(), mountOfTargetGo);
  particleGo = SpawnEffect(flyParticle.Get(), false);
  if (Transform* effect = particleGo.Get()) {
    effect->SetPosition(from);
    // A pooled instance may still have the scale of its last use.
    effect->SetLocalScale(Vector3::One);
    // The end of its life hands the effect back to the skill effect pool.
    engine::SceneObject* object = effect->GetSceneObject();
    // A reused instance can carry this component from an earlier flight; looking for it first
    // avoids adding a second.
    ParticleDieDeal* end = object->GetComponent<ParticleDieDeal>();
    if (!end) end = object->AddComponent<ParticleDieDeal>();
    end->cachePool = &Pool();
  }
  _curSpeed = speedInit;
}

// The clock's step goes unused because distance and speed growth run on different times here.
void SkillMoveToTargetInSpeedAdd::Move(float /*step*/) {
  Transform* mount = mountTargetGo.Get();
  if (!particleGo || !mount) {
    StartTargetEvent();
    return;
  }
  // The step follows the fight speed; the speed grows on frame time.
  const float dt = engine::Time::DeltaTime();
  // This is v·d + a·d²/2 with d = dt × playSpeed. For speed 10, speedAdd 20, dt 0.1 and playSpeed
  // 2 it gives (20 + 4) × 0.5 × 0.2 = 2.4 units.
  const float length = (_curSpeed * 2 + speedAdd * dt * playSpeed) * 0.5f * dt * playSpeed;
  const bool arrived = MoveStraight(mount->Position(), length, 1.0f);
  // The speed grows only after the length is taken, since the formula starts from the speed at the
  // beginning of the frame. In the example it becomes 12.
  _curSpeed += speedAdd * dt;
  if (arrived) StartTargetEvent();
}

void SkillMoveToTargetInSpeedAdd::StartTargetEvent() {
  if (destroyed) return;
  // When the skill is gone there is no end effect, no target effect and no message; the part just
  // finishes.
  if (Skill* s = skill.Get()) {
    if (Transform* effect = particleGo.Get()) {
      // PlayEnd lets the effect finish and return to the pool by itself; an effect without the
      // component is given back at once.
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
        // Targets whose model is missing or inactive get no effect.
        if (!unit || !unit->model || !unit->model->ActiveSelf()) continue;
        Transform* mount = MountPoint(unit, mountOfTargetGo);
        Transform* hit = SpawnEffect(targetParticle.Get(), particleAutoDestroy);
        if (!hit) continue;
        hit->SetParent(mount, false);
        // Resetting the local values after parenting puts the effect exactly on the mount,
        // whatever its last use left behind.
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

bool SkillMoveToPositionInSpeed::CanStart(const Skill& s) const {
  // The flight goes to a position, so unlike the base rule this one does not ask for a main
  // target.
  return s.startGo && enableParticle;
}

void SkillMoveToPositionInSpeed::Begin(Skill& s) {
  const Vector3 from = StartMount(s);
  // The position is copied once, so a later change of the skill's targetPos does not bend the
  // flight.
  mountTargetVec = s.targetPos;
  particleGo = SpawnEffect(particle.Get(), false);
  if (particleGo) particleGo->SetPosition(from);
}

void SkillMoveToPositionInSpeed::Move(float step) {
  if (!particleGo || MoveStraight(mountTargetVec, speed * step, 0.01f)) StartTargetEvent();
}

void SkillMoveToPositionInSpeed::StartTargetEvent() {
  if (destroyed) return;
  if (immediateDeleteParticle && particleGo) engine::Destroy(particleGo->GetSceneObject());
  Skill* s = skill.Get();
  // A cast awaiting feedback sets sendMessage instead of sending, which is why SendUnlessConfirmed
  // is not used here.
  if (s && s->needFeedback)
    sendMessage = true;
  else if (sendTargetEvent)
    GetSceneObject()->SendMessage("ApplyTargetEvent");
  DestroySelf();
}

// ---- SkillMoveToPositionInTime ----

bool SkillMoveToPositionInTime::CanStart(const Skill& s) const {
  return s.startGo && enableParticle;
}

void SkillMoveToPositionInTime::Begin(Skill& s) {
  const Vector3 from = StartMount(s);
  mountTargetVec = s.targetPos;
  particleGo =
      SpawnEffect(particle.Get(), particleAutoDestroy, FightManager::Instance()->otherEffectParent.Get());
  if (particleGo) particleGo->SetLocalPosition(Vector3::Zero);
  // The curve is fixed for the whole flight. From (0,0,0) to (10,0,0) with a middle offset of
  // (0,4,0), the middle point is (5,4,0).
  path = {from + pathStartOffset, (from + mountTargetVec) / 2 + pathMiddleOffset,
          mountTargetVec + pathEndOffset};
  curTime = 0;
}

void SkillMoveToPositionInTime::Move(float step) {
  float t = 0;
  if (AdvanceInTime(curTime, time, step, t)) PlaceOnPath(path, t, easeType);
}

void SkillMoveToPositionInTime::MoveToTargetEnd() {
  if (destroyed) return;
  if (Transform* effect = particleGo.Get()) Pool().Despawn(effect);
  particleGo = nullptr;
  DestroySelf();
}

// ---- SkillCurveToTargetInSpeed ----

void SkillCurveToTargetInSpeed::Begin(Skill& s) {
  const Vector3 from = StartMount(s);
  mountTargetGo = MountPoint(s.targetGo.Get(), mountOfTargetGo);
  particleGo = SpawnEffect(particle.Get(), false);
  if (particleGo) particleGo->SetPosition(from);
  // Point 0 stays the start; Move overwrites the other two each frame before it uses them.
  path = {from, from, from};
}

void SkillCurveToTargetInSpeed::Move(float step) {
  Transform* effect = particleGo.Get();
  Transform* mount = mountTargetGo.Get();
  if (!effect || !mount || Vector3::Distance(effect->Position(), mount->Position()) <= 0.01f) {
    StartTargetEvent();
    return;
  }
  path[2] = mount->Position();
  path[1] = BendPoint(path[0], path[2], deviationDegree);
  const float length = SkillPath::PathLength(path);
  // The curve can shorten when the target comes closer: with 8 flown and a new length of 6 this
  // gives 6, which counts as arrival below.
  if (movePosition > length) movePosition = length;
  movePosition = engine::Math::MoveTowards(movePosition, length, speed * step);
  // This also catches a length of 0 before the division further down.
  if (movePosition >= length) {
    StartTargetEvent();
    return;
  }
  // At speed 20 a step of 0.05 s adds 1 unit: from 4 to 5 on a curve of 10, so t is 0.5. An ease
  // would change the steady speed, hence linear.
  PlaceOnPath(path, movePosition / length, EaseType::linear);
}

void SkillCurveToTargetInSpeed::StartTargetEvent() {
  if (destroyed) return;
  if (immediateDeleteParticle) RemoveEffect(particleGo.Get());
  // This mover reports the hit whatever the cast's settings say.
  GetSceneObject()->SendMessage("ApplyTargetEvent");
  DestroySelf();
}

// ---- SkillCurveToTargetInTime ----

void SkillCurveToTargetInTime::Begin(Skill& s) {
  const Vector3 from = StartMount(s);
  mountTargetGo = MountPoint(s.targetGo.Get(), mountOfTargetGo);
  particleGo = SpawnEffect(particle.Get(), false);
  if (particleGo) particleGo->SetLocalPosition(Vector3::Zero);
  path = {from, from, from};
  curTime = 0;
}

void SkillCurveToTargetInTime::Move(float step) {
  float t = 0;
  if (!AdvanceInTime(curTime, time, step, t)) return;
  Transform* mount = mountTargetGo.Get();
  if (!particleGo || !mount) return;
  path[2] = mount->Position();
  // The bend depends on the end point, so it is worked out again after path[2] has moved.
  path[1] = BendPoint(path[0], path[2], deviationDegree);
  PlaceOnPath(path, t, easeType);
}

void SkillCurveToTargetInTime::StartTargetEvent() {
  if (destroyed) return;
  if (immediateDeleteParticle) RemoveEffect(particleGo.Get());
  SendUnlessConfirmed(*this);
  DestroySelf();
}

// ---- the caster movers ----

void SkillCasterMover::Begin(Skill& s) {
  // The positions are read once, so later changes to the skill do not alter a move under way.
  path = MakePath(s);
  curTime = 0;
}

void SkillCasterMover::Move(float step) {
  float t = 0;
  if (!AdvanceInTime(curTime, time, step, t)) return;
  // The common ground alone has no path and moves nothing.
  Skill* s = skill.Get();
  if (s && s->startGo && !path.empty())
    s->startGo->GetTransform()->SetLocalPosition(SkillPath::PointOnPath(path, t, easeType));
}

std::vector<Vector3> SkillPlayerMoveToPosistionInTime::MakePath(const Skill& s) const {
  // These points are applied as local positions, so orgPos and movePos must be in the space of the
  // caster's parent.
  return {s.orgPos, s.movePos};
}

std::vector<Vector3> SkillPlayerMoveBackInTime::MakePath(const Skill& s) const {
  return {s.movePos, s.orgPos};
}

void SkillPlayerMoveBackInTime::Arrive() {
  Skill* s = skill.Get();
  // AdvanceInTime ends the flight without placing t = 1, so the last moving frame can stop short;
  // this puts the caster exactly on orgPos.
  if (s && s->startGo) s->startGo->GetTransform()->SetLocalPosition(s->orgPos);
  DestroySelf();
}
