#include "skill/template/skill_unit_parts.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "fight/scene_entity.h"

namespace {

// The hit reaction of the group's units that exist; nothing for a group the skill does not have.
void HurtGroup(const Skill& skill, int duanCnt) {
  if (duanCnt < 0 || static_cast<std::size_t>(duanCnt) >= skill.targetGos.size()) return;
  // Copied: a reaction may reach scripts that change the record.
  const auto group = skill.targetGos[static_cast<std::size_t>(duanCnt)];
  for (const auto& target : group)
    if (SceneEntity* unit = target.Get()) unit->OnHurt();
}

const char* FlagText(bool flag) {
  return flag ? "True" : "False";
}

}  // namespace

void SkillPlayStartAnimate::OnUpdate() {
  if (destroyed) return;
  delay -= engine::Time::DeltaTime() * FightSpeed();
  if (delay <= 0) DestroySelf();
}

void SkillPlayTargetAnimate::OnUpdate() {
  if (destroyed) return;
  delay -= engine::Time::DeltaTime() * FightSpeed();
  if (delay <= 0) PlayAnimate();
}

void SkillPlayTargetAnimate::ApplyTargetEvent() {
  // Game time, not divided by the fight speed as the effect players do.
  if (!destroyed) CallLater("PlayAnimate", delay);
}

void SkillPlayTargetAnimate::ClearTargetEvent() {
  if (!destroyed) DestroySelf();
}

void SkillPlayTargetAnimate::PlayAnimate() {
  // A part ends once: a countdown and a hit message that both come play the reaction only once.
  if (destroyed) return;
  Skill* s = skill.Get();
  if (state == RoleAction::state::hurt && s) HurtGroup(*s, duanCnt);
  DestroySelf();
}

void SkillPlayTargetAnimateByTime::StartSkill(float speed) {
  if (!destroyed) delay = SpeedDelay(delay, speed);
}

void SkillPlayTargetAnimateByTime::OnUpdate() {
  if (destroyed) return;
  delay -= engine::Time::DeltaTime();
  if (delay <= 0) PlayAnimate();
}

void SkillPlayTargetAnimateByTime::PlayAnimate() {
  if (destroyed) return;
  if (state == RoleAction::state::none) {
    DestroySelf();
    return;
  }
  Skill* s = skill.Get();
  if (s && s->startGo && state == RoleAction::state::hurt) HurtGroup(*s, duanCnt);
  engine::Log::Info(std::string("=======333=======") + FlagText(destroyed));
  DestroySelf();
  engine::Log::Info(std::string("=======444=======") + FlagText(destroyed));
}

void SkillPlayHurtRetreat::StartSkill(float speed) {
  if (!destroyed) delay = SpeedDelay(delay, speed);
}

void SkillPlayHurtRetreat::OnUpdate() {
  if (destroyed) return;
  const float dt = engine::Time::DeltaTime();
  if (state == State::delay) {
    delay -= dt;
    if (delay > 0) return;
    state = State::start;
    curTime = 0;
    state = State::move;
    return;
  }
  curTime += dt;
  if (retreatTime <= 0 || curTime / retreatTime >= 1) DestroySelf();
}

void SkillTargetDuanCount::StartSkill(float speed) {
  if (destroyed) return;
  for (float& d : delays) {
    d = SpeedDelay(d, speed);
    maxDelay = std::max(maxDelay, d);
  }
}

void SkillTargetDuanCount::OnUpdate() {
  if (destroyed) return;
  const float dt = engine::Time::DeltaTime();
  for (std::size_t i = 0; i < delays.size(); ++i) {
    delays[i] -= dt;
    if (delays[i] <= 0) curDuanCnt = static_cast<int>(i);
  }
  if (Skill* s = skill.Get()) s->curDuanCnt = curDuanCnt;
  maxDelay -= dt;
  if (maxDelay <= 0) DestroySelf();
}
