/*
 * Runs two timed flights on one scheme: CanStart asks for a caster and enabled particles, Begin
 * spawns the effects and computes the curves, Move places the effects along them step by step, and
 * MoveToTargetEnd gives them back to the pool and finishes the part. The curves are computed once
 * in Begin, so a caster or target that moves later does not bend them. Both end methods check
 * `destroyed` first, so a second call does nothing.
 */
#include "skill/template/skill_closeup_movers.h"

#include <cstddef>

#include "engine/core/scene_object.h"
#include "fight/scene_entity.h"
#include "foundation/paths/util.h"
#include "skill/skill_const.h"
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

}  // namespace

// ---- SkillPlayTeXie ----

bool SkillPlayTeXie::CanStart(const Skill& s) const {
  return s.startGo && enableParticle;
}

void SkillPlayTeXie::Begin(Skill& s) {
  mountTargetVec = s.targetPos;
  const Vector3 from = MountPoint(s.startGo.Get(), mountOfStartGo)->Position();
  cameraTrans = SpawnEffect(cameraPrefab.Get());
  if (Transform* camera = cameraTrans.Get()) camera->SetLocalPosition(Vector3::Zero);
  // Three control points: with the mount at x = 0, the target at x = 10 and no offsets they lie at
  // 0, 5 and 10, a straight line. The middle offset is what bows it.
  path = {from + pathStartOffset, (from + mountTargetVec) / 2 + pathMiddleOffset,
          mountTargetVec + pathEndOffset};
  curTime = 0;
  Brimwick::Util::CallMethod("FightLogic", "ShowHideTeXie", true);
}

void SkillPlayTeXie::Move(float step) {
  float t = 0;
  if (!AdvanceInTime(curTime, time, step, t)) return;
  if (Transform* camera = cameraTrans.Get()) camera->SetPosition(SkillPath::PointOnPath(path, t, easeType));
}

void SkillPlayTeXie::MoveToTargetEnd() {
  if (destroyed) return;
  if (Transform* camera = cameraTrans.Get()) Pool().Despawn(camera);
  cameraTrans = nullptr;
  Brimwick::Util::CallMethod("FightLogic", "ShowHideTeXie", false);
  DestroySelf();
}

// ---- SkillPlayYuLei ----

bool SkillPlayYuLei::CanStart(const Skill& s) const {
  return s.startGo && enableParticle;
}

void SkillPlayYuLei::InitData() {
  const Skill* s = skill.Get();
  SceneEntity* caster = s ? s->startGo.Get() : nullptr;
  if (!caster) return;
  mountStartVec = MountPoint(caster, mountOfStartGo)->Position();
  const bool enemySide = caster->charData && caster->charData->camp == 2;
  // Camp 2 strikes LIST1; any other camp, or a caster without charData, strikes LIST0. The loop
  // below indexes the list directly, so each list must hold at least flyCount entries.
  const auto& strikes =
      enemySide ? SkillConst::SKILL_YULEI_TARGET_LIST1 : SkillConst::SKILL_YULEI_TARGET_LIST0;
  path.assign(static_cast<std::size_t>(flyCount), {});
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Vector3 v = strikes[i] - mountStartVec;
    const float a = Between(-6, 6);
    const float b = Between(-6, 6);
    const float c = Between(-3, 3);
    const float d = Between(-3, 3);
    const float e = Between(-6, 6);
    const float f = Between(-6, 6);
    std::vector<Vector3>& p = path[i];
    // Points are relative to the mount, which Move adds back. The random shifts touch x and z
    // only, never the height. The second curve starts at the last point of the first, so the two
    // stages join without a jump; 1 + 5 + 6 gives the 12 points.
    p = {Vector3::Zero};
    for (const Vector3& q : Brimwick::Util::GetBeizerList(Vector3::Zero, v * 0.25f + Vector3(a, 0, b),
                                                          v * 0.5f + Vector3(c, 0, d), 5))
      p.push_back(q);
    const Vector3 middle = p.back();
    for (const Vector3& q : Brimwick::Util::GetBeizerList(middle, v * 0.75f + Vector3(e, 0, f), v, 6))
      p.push_back(q);
  }
}

void SkillPlayYuLei::Begin(Skill& s) {
  InitData();
  const engine::Quaternion rotation = s.startGo->GetTransform()->LocalRotation();
  flyList.assign(static_cast<std::size_t>(flyCount), {});
  for (auto& slot : flyList) {
    Transform* effect = SpawnEffect(flyParticle.Get());
    // An effect that failed to spawn leaves its slot empty rather than shortening the list, so
    // effect i still belongs to path i.
    if (!effect) continue;
    effect->SetPosition(mountStartVec);
    effect->SetLocalScale(Vector3::One);
    effect->SetLocalRotation(rotation);
    slot = effect;
  }
  curTime = 0;
}

void SkillPlayYuLei::Move(float step) {
  curTime += step;
  const float t = FlightParameter(curTime, time);
  if (t >= 0.95f) {
    MoveToTargetEnd();
    return;
  }
  for (std::size_t i = 0; i < flyList.size() && i < path.size(); ++i) {
    curPos = SkillPath::PointOnPath(path[i], t, easeType);
    Transform* effect = flyList[i].Get();
    if (!effect) continue;
    // Turn first, then move: seen from the old position, the new one gives the flight direction.
    // After the move the effect would be told to look at the spot it stands on.
    effect->LookAt(curPos + mountStartVec);
    effect->SetPosition(curPos + mountStartVec);
  }
}

void SkillPlayYuLei::MoveToTargetEnd() {
  if (destroyed) return;
  for (const auto& handle : flyList)
    if (Transform* effect = handle.Get()) Pool().Despawn(effect);
  flyList.clear();
  if (sendTargetEvent) GetSceneObject()->SendMessage("ApplyTargetEvent");
  DestroySelf();
}
