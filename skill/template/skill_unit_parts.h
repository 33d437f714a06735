#pragma once
// The template skill's parts that act on the fight units rather than on effects: hit reactions of a target
// group, a timer that holds the skill open for a retreat, and the count of hit phases the scripts read from
// Skill.curDuanCnt. They follow the players' timing rules (skill_players.h) and end once.

#include <vector>

#include "engine/core/type_info.h"
#include "fight/pose/role_action.h"
#include "skill/template/skill_base.h"

// Plays nothing on the caster; ends when its fight-speed countdown ends.
class SkillPlayStartAnimate : public SkillBase {
  ZR5_TYPE(SkillPlayStartAnimate, SkillBase, "SkillPlayStartAnimate")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayStartAnimate>& t) {
    t.Field("delay", &SkillPlayStartAnimate::delay);
  }
  float delay = 0;

 protected:
  void OnUpdate() override;
};

// The hit reaction of every target of group `duanCnt`, after a fight-speed countdown or, after
// "ApplyTargetEvent", `delay` seconds of game time.
class SkillPlayTargetAnimate : public SkillBase {
  ZR5_TYPE(SkillPlayTargetAnimate, SkillBase, "SkillPlayTargetAnimate")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayTargetAnimate>& t) {
    t.Field("delay", &SkillPlayTargetAnimate::delay)
        .Field("duanCnt", &SkillPlayTargetAnimate::duanCnt)
        .Field("state", &SkillPlayTargetAnimate::state)
        .Method("PlayAnimate", &SkillPlayTargetAnimate::PlayAnimate)
        .Method("ApplyTargetEvent", &SkillPlayTargetAnimate::ApplyTargetEvent)
        .Method("ClearTargetEvent", &SkillPlayTargetAnimate::ClearTargetEvent);
  }
  void ApplyTargetEvent();
  void ClearTargetEvent();
  // Whichever trigger comes first plays; the part has ended by the second.
  void PlayAnimate();

  float delay = 0;
  int duanCnt = 0;
  // Only hurt plays anything.
  RoleAction::state state = RoleAction::state::none;

 protected:
  void OnUpdate() override;
};

// The hit reaction of every target of group `duanCnt` after a stretched delay.
class SkillPlayTargetAnimateByTime : public SkillBase {
  ZR5_TYPE(SkillPlayTargetAnimateByTime, SkillBase, "SkillPlayTargetAnimateByTime")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayTargetAnimateByTime>& t) {
    t.Field("delay", &SkillPlayTargetAnimateByTime::delay)
        .Field("duanCnt", &SkillPlayTargetAnimateByTime::duanCnt)
        .Field("state", &SkillPlayTargetAnimateByTime::state)
        .Method("PlayAnimate", &SkillPlayTargetAnimateByTime::PlayAnimate);
  }
  void StartSkill(float speed) override;
  void PlayAnimate();

  float delay = 0;
  int duanCnt = 0;
  RoleAction::state state = RoleAction::state::none;

 protected:
  void OnUpdate() override;
};

// Keeps the skill alive for its stretched delay plus retreatTime; it moves nothing.
class SkillPlayHurtRetreat : public SkillBase {
  ZR5_TYPE(SkillPlayHurtRetreat, SkillBase, "SkillPlayHurtRetreat")

 public:
  enum class State : int { delay = 0, start = 1, move = 2 };

  static void Describe(engine::TypeBuilder<SkillPlayHurtRetreat>& t) {
    t.Field("delay", &SkillPlayHurtRetreat::delay)
        .Field("retreatTime", &SkillPlayHurtRetreat::retreatTime)
        .Field("curTime", &SkillPlayHurtRetreat::curTime);
  }
  void StartSkill(float speed) override;

  float delay = 0;
  float retreatTime = 0.2f;
  float curTime = 0;
  State state = State::delay;

 protected:
  void OnUpdate() override;
};

// One stretched delay per hit phase; each frame writes the latest phase reached into Skill.curDuanCnt,
// until the longest delay has passed.
class SkillTargetDuanCount : public SkillBase {
  ZR5_TYPE(SkillTargetDuanCount, SkillBase, "SkillTargetDuanCount")

 public:
  static void Describe(engine::TypeBuilder<SkillTargetDuanCount>& t) {
    t.Field("delays", &SkillTargetDuanCount::delays)
        .Field("maxDelay", &SkillTargetDuanCount::maxDelay)
        .Field("curDuanCnt", &SkillTargetDuanCount::curDuanCnt);
  }
  void StartSkill(float speed) override;

  std::vector<float> delays;
  float maxDelay = 0;
  int curDuanCnt = 0;

 protected:
  void OnUpdate() override;
};
