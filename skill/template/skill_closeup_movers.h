#pragma once
// Template skill parts that fly along computed paths toward the skill's target position: the close-up
// camera object, whose flight the scripts hear about (FightLogic.ShowHideTeXie), and the four strike
// effects that land on the fixed strike positions of the caster's opponents and then send the hit message
// that the strike-position effect part answers. Both are movers (skill_mover.h). Main thread only.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "skill/template/skill_base.h"
#include "skill/template/skill_mover.h"
#include "skill/template/skill_path.h"

// The close-up camera object from the pool along the quadratic curve from the caster's mount to the target
// position (each point moved by its offset) for `time` seconds, on frame time after the fight-speed delay
// rule. The scripts hear FightLogic.ShowHideTeXie(true) when it starts and (false) when it ends, also when
// the part ends at its start step without flying.
class SkillPlayTeXie : public SkillMover<SkillBase> {
  ZR5_TYPE(SkillPlayTeXie, SkillMover<SkillBase>, "SkillPlayTeXie")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayTeXie>& t) {
    t.Field("cameraPrefab", &SkillPlayTeXie::cameraPrefab)
        .Field("mountOfStartGo", &SkillPlayTeXie::mountOfStartGo)
        .Field("delay", &SkillPlayTeXie::delay)
        .Field("time", &SkillPlayTeXie::time)
        .Field("easeType", &SkillPlayTeXie::easeType)
        .Field("pathStartOffset", &SkillPlayTeXie::pathStartOffset)
        .Field("pathMiddleOffset", &SkillPlayTeXie::pathMiddleOffset)
        .Field("pathEndOffset", &SkillPlayTeXie::pathEndOffset)
        .Field("curTime", &SkillPlayTeXie::curTime)
        .Method("MoveToTargetEnd", &SkillPlayTeXie::MoveToTargetEnd);
  }
  // Gives the camera object back to the pool, tells the scripts the close-up is over, finishes.
  void MoveToTargetEnd();

  engine::Handle<engine::Object> cameraPrefab;
  std::string mountOfStartGo;
  float time = 0;
  EaseType easeType = EaseType::linear;
  engine::Vector3 pathStartOffset;
  engine::Vector3 pathMiddleOffset;
  engine::Vector3 pathEndOffset;

  engine::Handle<engine::Transform> cameraTrans;
  engine::Vector3 mountTargetVec;
  std::vector<engine::Vector3> path;
  float curTime = 0;

 protected:
  bool CanStart(const Skill& skill) const override;
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { MoveToTargetEnd(); }
};

// Four copies of `flyParticle` leave the caster's mount along random two-stage curves and land on the four
// strike positions of the caster's opponents (SkillConst); the delay and the flight follow the fight speed
// frame by frame, and the flight lands at 95% of `time`. On landing, with sendTargetEvent, the skill object
// gets "ApplyTargetEvent".
class SkillPlayYuLei : public SkillMover<SendTargetEventBase> {
  ZR5_TYPE(SkillPlayYuLei, SkillMover<SendTargetEventBase>, "SkillPlayYuLei")

 public:
  static constexpr int kFlyCount = 4;

  static void Describe(engine::TypeBuilder<SkillPlayYuLei>& t) {
    t.Field("flyParticle", &SkillPlayYuLei::flyParticle)
        .Field("mountOfStartGo", &SkillPlayYuLei::mountOfStartGo)
        .Field("delay", &SkillPlayYuLei::delay)
        .Field("time", &SkillPlayYuLei::time)
        .Field("easeType", &SkillPlayYuLei::easeType)
        .Field("curTime", &SkillPlayYuLei::curTime)
        .Method("MoveToTargetEnd", &SkillPlayYuLei::MoveToTargetEnd);
  }
  // Gives every flight back to the pool, sends the hit message when asked, finishes.
  void MoveToTargetEnd();
  // The start position and the four paths (12 points each, relative to the start).
  void InitData();

  engine::Handle<engine::Object> flyParticle;
  std::string mountOfStartGo;
  float time = 0;
  EaseType easeType = EaseType::linear;
  const int flyCount = kFlyCount;

  engine::Vector3 mountStartVec;
  float curTime = 0;
  std::vector<engine::Handle<engine::Transform>> flyList;
  std::vector<std::vector<engine::Vector3>> path;
  engine::Vector3 curPos;

 protected:
  SkillMoverClock Clock() const override { return SkillMoverClock::fightSpeed; }
  bool CanStart(const Skill& skill) const override;
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { MoveToTargetEnd(); }
};
