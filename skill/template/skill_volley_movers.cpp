/*
 * Sends several effects off at once on randomised arcs and gives them back to the shared effect
 * pool when the flight is over. Begin builds the paths and fills one slot per effect, Move places
 * the effects from the elapsed time, and the end step returns them. Slot i of the effect list, the
 * offsets and the paths belong to the same flight, so these vectors must keep the same length even
 * where a spawn failed.
 */
#include "skill/template/skill_volley_movers.h"

#include <cstddef>

#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/tween/tween.h"
#include "fight/scene_entity.h"
#include "foundation/paths/util.h"
#include "skill/skill_effect_cache.h"

namespace {

using engine::Transform;
using engine::Vector3;

Quillmore::PoolCache::CachePoolAsync& Pool() {
  return SkillEffectCache::SkillEffectPool();
}

float Between(float min, float max) {
  return Brimwick::Util::Random(min, max);
}

Vector3 Draw(float range) {
  // Separate statements fix the draw order as x, y, z; as arguments of one constructor call they
  // could be evaluated in another order.
  const float x = Between(-range, range);
  const float y = Between(-range, range);
  const float z = Between(-range, range);
  return {x, y, z};
}

// `first` followed by the quadratic curve from `from` through `control` to `to` at `segments` steps.
void AppendCurve(std::vector<Vector3>& path, Vector3 from, Vector3 control, Vector3 to, int segments) {
  for (const Vector3& p : Brimwick::Util::GetBeizerList(from, control, to, segments)) path.push_back(p);
}

// Skips empty slots, which stay where a spawn gave nothing. The list keeps its handles, so a
// second pass would hand the same instances back twice; the destroyed check in both end steps
// prevents that.
void Despawn(std::vector<engine::Handle<Transform>>& list) {
  for (const auto& handle : list) {
    Transform* t = handle.Get();
    if (!t) continue;
    // A burst still on its way would move the instance after it is handed out again.
    engine::Tweens::Kill(t);
    Pool().Despawn(t);
  }
}

}  // namespace

// ---- SkillMoveToPositionInTimes ----

void SkillMoveToPositionInTimes::OnCreate() {
  // A negative flyCount counts as 0, since cast straight to size_t it would ask for an enormous
  // list.
  boomList.assign(static_cast<std::size_t>(flyCount > 0 ? flyCount : 0), {});
  SkillMover::OnCreate();
}

// Prepare casts flyCount to size_t without a check and relies on the test for a positive count
// here.
bool SkillMoveToPositionInTimes::CanStart(const Skill& s) const {
  return s.startGo && enableParticle && flyCount > 0;
}

void SkillMoveToPositionInTimes::Prepare(const Skill& s) {
  const std::size_t count = static_cast<std::size_t>(flyCount);
  boomList.assign(count, {});
  offsetList.assign(count, Vector3::Zero);
  path.assign(count, {});
  mountTargetVec = s.targetPos;
  mountStartVec = MountPoint(s.startGo.Get(), mountOfStartGo)->Position();
  const Vector3 d = mountTargetVec - mountStartVec;
  for (std::size_t i = 0; i < count; ++i) {
    // Integer arguments give whole numbers with the upper bound left out: -2, -1, 0 or 1. The
    // float draws in Between give fractions.
    const int x = Brimwick::Util::Random(-2, 2);
    const int y = Brimwick::Util::Random(-2, 2);
    const int z = Brimwick::Util::Random(-2, 2);
    offsetList[i] = Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    const Vector3 r1 = Draw(2);
    const Vector3 r2 = Draw(2);
    path[i] = {Vector3::Zero};
    // With d = (10, 0, 20) the control point is (5, 8, 10) and the end (10, 0, 20), each shifted
    // by its own draw. Move adds the slot's offset for the whole flight, so the effect also ends
    // that far from the target.
    AppendCurve(path[i], Vector3::Zero, Vector3(d.x * 0.5f, d.y * 0.5f + 8, d.z * 0.5f) + r1, d + r2, 10);
  }
}

void SkillMoveToPositionInTimes::Begin(Skill& s) {
  Prepare(s);
  for (std::size_t i = 0; i < boomList.size(); ++i) {
    Transform* effect = SpawnEffect(boomParticle.Get());
    // The slot stays empty but keeps its index, so the later effects still match their paths.
    if (!effect) continue;
    effect->SetPosition(offsetList[i] + mountStartVec);
    effect->SetLocalScale({5, 5, 5});
    effect->LookAt(mountTargetVec);
    boomList[i] = effect;
  }
  curTime = 0;
}

void SkillMoveToPositionInTimes::Move(float step) {
  float t = 0;
  if (!AdvanceInTime(curTime, time, step, t)) return;
  for (std::size_t i = 0; i < boomList.size(); ++i)
    if (Transform* effect = boomList[i].Get())
      effect->SetPosition(SkillPath::PointOnPath(path[i], t, easeType) + offsetList[i] + mountStartVec);
}

void SkillMoveToPositionInTimes::MoveToTargetEnd() {
  if (destroyed) return;
  Despawn(boomList);
  DestroySelf();
}

// ---- the fly parts ----

bool SkillFlyToBoomBase::CanStart(const Skill& s) const {
  return s.startGo && enableParticle;
}

void SkillFlyToBoomBase::MoveToTargetEnd() {
  if (destroyed) return;
  if (Transform* parent = flyParent.Get()) parent->GetSceneObject()->SetActive(true);
  Despawn(flyList);
  Despawn(boomList);
  DestroySelf();
}

// On failure the part has already ended itself, so the caller must only return. On success
// flyParent and startGo are known to exist, which Begin relies on when it dereferences them.
bool SkillFlyToBoomBeizer::InitData() {
  Transform* parent = flyParent.Get();
  Skill* s = skill.Get();
  if (!parent || parent->ChildCount() == 0 || !s || !s->startGo) {
    DestroySelf();
    return false;
  }
  flyCount = parent->ChildCount();
  const std::size_t count = static_cast<std::size_t>(flyCount);
  flyList.assign(count, {});
  boomList.assign(count, {});
  offsetList.assign(count, Vector3::Zero);
  path.assign(count, {});
  for (std::size_t i = 0; i < count; ++i) {
    const Transform* point = parent->GetChild(static_cast<int>(i));
    // A launch point without its marker child stands where it is.
    const Vector3 marker = point->ChildCount() > 0 ? point->GetChild(0)->LocalPosition() : Vector3::Zero;
    // World positions, unlike the volley's offsets, so Move adds them without mountStartVec.
    offsetList[i] = point->Position() + marker;
  }
  mountTargetVec = s->targetPos;
  mountStartVec = MountPoint(s->startGo.Get(), mountOfStartGo)->Position();
  const Vector3 d = mountTargetVec - mountStartVec;
  const float length = d.Magnitude();
  // The first leg is a fifth of the distance, capped at 3 units: length 10 gives k = 0.2 and 2
  // units, length 30 gives k = 0.1 and 3 units. A length of 0 takes the 0.2 branch and is never
  // divided by.
  const float k = length * 0.2f > 3 ? 3 / length : 0.2f;
  for (std::size_t i = 0; i < count; ++i) {
    const Vector3 first{d.x * k, 0, d.z * k};
    const Vector3 r1 = Draw(2);
    const Vector3 r2 = Draw(5);
    path[i] = {Vector3::Zero, first};
    // For d = (10, 0, 0) the control point is (7, 8, 0) and the end (15, 0, 0) before the random
    // shifts, so the flight passes the target distance.
    AppendCurve(path[i], first, Vector3(d.x * 0.7f, d.y * 0.7f + 8, d.z * 0.7f) + r1, d * 1.5f + r2, 10);
  }
  return true;
}

void SkillFlyToBoomBeizer::Begin(Skill& s) {
  if (!InitData()) return;
  const engine::Quaternion rotation = s.startGo->GetTransform()->LocalRotation();
  for (std::size_t i = 0; i < flyList.size(); ++i) {
    Transform* effect = SpawnEffect(flyParticle.Get());
    if (!effect) continue;
    effect->SetPosition(offsetList[i]);
    effect->SetLocalScale(Vector3::One);
    effect->SetLocalRotation(rotation);
    flyList[i] = effect;
  }
  // Hidden only after InitData has read the launch points; MoveToTargetEnd shows it again.
  flyParent->GetSceneObject()->SetActive(false);
  curTime = 0;
  fly = false;
  flyBoom = false;
}

// With a time of 2 seconds the fly stage starts at 0.4, the burst comes at 0.8 and the end at 1.9.
// Ending needs the fly stage, so a long first frame still places the flights once before the part
// ends.
void SkillFlyToBoomBeizer::Move(float step) {
  curTime += step;
  const float t = FlightParameter(curTime, time);
  if (fly && t >= 0.95f) {
    MoveToTargetEnd();
    return;
  }
  for (std::size_t i = 0; i < flyList.size(); ++i) {
    curPos = SkillPath::PointOnPath(path[i], t, easeType);
    if (Transform* effect = flyList[i].Get()) effect->SetPosition(curPos + offsetList[i]);
  }
  if (!fly) {
    // The run stage moves the flights; from 20% of the time on they are in the fly stage.
    if (t >= 0.2f) fly = true;
    return;
  }
  if (flyBoom || t < 0.4f) return;
  // Set before spawning so that the burst happens once, even if some spawns fail; the flights
  // themselves keep moving until the end step.
  flyBoom = true;
  for (std::size_t i = 0; i < flyList.size(); ++i) {
    Transform* burst = SpawnEffect(boomParticle.Get());
    if (!burst) continue;
    const float x = Between(-3, 3);
    const float y = Between(0, 1);
    const float z = Between(-3, 3);
    boomTargetPos = mountTargetVec + Vector3(x, y, z);
    if (const Transform* flight = flyList[i].Get()) burst->SetPosition(flight->Position());
    burst->SetLocalScale(Vector3::One);
    burst->LookAt(boomTargetPos);
    boomList[i] = burst;
    // The callback holds a handle because the object may be gone when the tween completes.
    engine::Handle<engine::SceneObject> object(burst->GetSceneObject());
    // Half of the remaining time: bursting at 0.8 of 2 seconds gives 0.6, so the burst arrives at
    // 1.4, before the part ends at 1.9.
    engine::Tweens::Move(burst, boomTargetPos, (time - curTime) * 0.5f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([object] {
          if (engine::SceneObject* o = object.Get()) o->SetActive(false);
        });
  }
}

void SkillFlyToBoom::Begin(Skill& /*skill*/) {
  // Its preparation builds no fly data: nothing to throw.
  if (InitData()) MoveToTargetEnd();
}
