#pragma once
// The template skill's movers: parts that fly one effect from a mount on the caster to a mount on the main
// target (followed while it moves) or to the skill's target position, by time with an ease, by a constant
// or growing speed, or along a bent curve; and two that move the caster out to the skill's movePos and back.
// Each goes delay -> start -> move -> finished through the steps of SkillMover (skill_mover.h); a missing
// caster, target (where needed) or skill, or effects off at the start, leads straight to its end step. Those
// derived from SendTargetEventBase may send "ApplyTargetEvent" when they arrive. Main thread only.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "skill/template/skill_base.h"
#include "skill/template/skill_mover.h"
#include "skill/template/skill_path.h"

// An effect to the main target's mount by time, eased; no hit message. The start delay follows the
// fight-speed delay rule, the flight runs on frame time.
class SkillMoveToTargetInTime : public SkillEffectMover<SkillBase> {
  ZR5_TYPE(SkillMoveToTargetInTime, SkillEffectMover<SkillBase>, "SkillMoveToTargetInTime")

 public:
  static void Describe(engine::TypeBuilder<SkillMoveToTargetInTime>& t) {
    t.Field("particle", &SkillMoveToTargetInTime::particle)
        .Field("mountOfStartGo", &SkillMoveToTargetInTime::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillMoveToTargetInTime::mountOfTargetGo)
        .Field("delay", &SkillMoveToTargetInTime::delay)
        .Field("time", &SkillMoveToTargetInTime::time)
        .Field("easeType", &SkillMoveToTargetInTime::easeType)
        .Field("orientToPath", &SkillMoveToTargetInTime::orientToPath)
        .Field("particleAutoDestroy", &SkillMoveToTargetInTime::particleAutoDestroy)
        .Field("curTime", &SkillMoveToTargetInTime::curTime)
        .Method("MoveToTargetEnd", &SkillMoveToTargetInTime::MoveToTargetEnd);
  }
  // Gives the effect back to the pool and finishes.
  void MoveToTargetEnd();

  engine::Handle<engine::Object> particle;
  float time = 0;
  EaseType easeType = EaseType::linear;

  engine::Handle<engine::Transform> mountTargetGo;
  std::vector<engine::Vector3> path;
  float curTime = 0;

 protected:
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { MoveToTargetEnd(); }
};

// An effect straight to the main target's mount at `speed` units per second.
class SkillMoveToTargetInSpeed : public SkillEffectMover<SendTargetEventBase> {
  ZR5_TYPE(SkillMoveToTargetInSpeed, SkillEffectMover<SendTargetEventBase>, "SkillMoveToTargetInSpeed")

 public:
  static void Describe(engine::TypeBuilder<SkillMoveToTargetInSpeed>& t) {
    t.Field("particle", &SkillMoveToTargetInSpeed::particle)
        .Field("mountOfStartGo", &SkillMoveToTargetInSpeed::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillMoveToTargetInSpeed::mountOfTargetGo)
        .Field("delay", &SkillMoveToTargetInSpeed::delay)
        .Field("speed", &SkillMoveToTargetInSpeed::speed)
        .Field("orientToPath", &SkillMoveToTargetInSpeed::orientToPath)
        .Field("particleAutoDestroy", &SkillMoveToTargetInSpeed::particleAutoDestroy)
        .Method("StartTargetEvent", &SkillMoveToTargetInSpeed::StartTargetEvent);
  }
  // Arrival: removes the effect when asked, sends the hit message unless the server confirms, finishes.
  void StartTargetEvent();

  engine::Handle<engine::Object> particle;
  float speed = 0;
  // particleAutoDestroy is stored for the templates; the effect is not given the end-of-life component.

  engine::Handle<engine::Transform> mountTargetGo;

 protected:
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { StartTargetEvent(); }
};

// An effect to the main target's mount at a speed growing by `speedAdd`; it follows the fight speed frame
// by frame and, on arrival, plays its end and puts `targetParticle` on every target of group `duanCnt`.
class SkillMoveToTargetInSpeedAdd : public SkillEffectMover<SendTargetEventBase> {
  ZR5_TYPE(SkillMoveToTargetInSpeedAdd, SkillEffectMover<SendTargetEventBase>, "SkillMoveToTargetInSpeedAdd")

 public:
  static void Describe(engine::TypeBuilder<SkillMoveToTargetInSpeedAdd>& t) {
    t.Field("flyParticle", &SkillMoveToTargetInSpeedAdd::flyParticle)
        .Field("mountOfStartGo", &SkillMoveToTargetInSpeedAdd::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillMoveToTargetInSpeedAdd::mountOfTargetGo)
        .Field("delay", &SkillMoveToTargetInSpeedAdd::delay)
        .Field("speedInit", &SkillMoveToTargetInSpeedAdd::speedInit)
        .Field("speedAdd", &SkillMoveToTargetInSpeedAdd::speedAdd)
        .Field("duanCnt", &SkillMoveToTargetInSpeedAdd::duanCnt)
        .Field("targetParticle", &SkillMoveToTargetInSpeedAdd::targetParticle)
        .Field("orientToPath", &SkillMoveToTargetInSpeedAdd::orientToPath)
        .Field("particleAutoDestroy", &SkillMoveToTargetInSpeedAdd::particleAutoDestroy)
        .Method("StartTargetEvent", &SkillMoveToTargetInSpeedAdd::StartTargetEvent);
  }
  void StartTargetEvent();

  engine::Handle<engine::Object> flyParticle;
  float speedInit = 0;
  // Units per second per second.
  float speedAdd = 0;
  // The target group that gets targetParticle; a group the skill does not have gets none.
  int duanCnt = 0;
  // particleAutoDestroy is for this one.
  engine::Handle<engine::Object> targetParticle;

  engine::Handle<engine::Transform> mountTargetGo;
  float _curSpeed = 0;

 protected:
  SkillMoverClock Clock() const override { return SkillMoverClock::fightSpeed; }
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { StartTargetEvent(); }
};

// An effect straight to the skill's target position at `speed`.
class SkillMoveToPositionInSpeed : public SkillEffectMover<SendTargetEventBase> {
  ZR5_TYPE(SkillMoveToPositionInSpeed, SkillEffectMover<SendTargetEventBase>, "SkillMoveToPositionInSpeed")

 public:
  static void Describe(engine::TypeBuilder<SkillMoveToPositionInSpeed>& t) {
    t.Field("particle", &SkillMoveToPositionInSpeed::particle)
        .Field("mountOfStartGo", &SkillMoveToPositionInSpeed::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillMoveToPositionInSpeed::mountOfTargetGo)
        .Field("delay", &SkillMoveToPositionInSpeed::delay)
        .Field("speed", &SkillMoveToPositionInSpeed::speed)
        .Field("orientToPath", &SkillMoveToPositionInSpeed::orientToPath)
        .Field("particleAutoDestroy", &SkillMoveToPositionInSpeed::particleAutoDestroy)
        .Method("StartTargetEvent", &SkillMoveToPositionInSpeed::StartTargetEvent);
  }
  void StartTargetEvent();

  engine::Handle<engine::Object> particle;
  float speed = 0;
  // mountOfTargetGo and particleAutoDestroy are stored for the templates, not used.

  engine::Vector3 mountTargetVec;

 protected:
  bool CanStart(const Skill& skill) const override;
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { StartTargetEvent(); }
};

// An effect to the skill's target position along a fixed three-point curve by time, eased; it follows the
// fight speed frame by frame; no hit message.
class SkillMoveToPositionInTime : public SkillEffectMover<SkillBase> {
  ZR5_TYPE(SkillMoveToPositionInTime, SkillEffectMover<SkillBase>, "SkillMoveToPositionInTime")

 public:
  static void Describe(engine::TypeBuilder<SkillMoveToPositionInTime>& t) {
    t.Field("particle", &SkillMoveToPositionInTime::particle)
        .Field("mountOfStartGo", &SkillMoveToPositionInTime::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillMoveToPositionInTime::mountOfTargetGo)
        .Field("delay", &SkillMoveToPositionInTime::delay)
        .Field("time", &SkillMoveToPositionInTime::time)
        .Field("easeType", &SkillMoveToPositionInTime::easeType)
        .Field("pathStartOffset", &SkillMoveToPositionInTime::pathStartOffset)
        .Field("pathMiddleOffset", &SkillMoveToPositionInTime::pathMiddleOffset)
        .Field("pathEndOffset", &SkillMoveToPositionInTime::pathEndOffset)
        .Field("orientToPath", &SkillMoveToPositionInTime::orientToPath)
        .Field("particleAutoDestroy", &SkillMoveToPositionInTime::particleAutoDestroy)
        .Field("curTime", &SkillMoveToPositionInTime::curTime)
        .Method("MoveToTargetEnd", &SkillMoveToPositionInTime::MoveToTargetEnd);
  }
  // mountOfStartGo is "AtkPoint" by default; mountOfTargetGo "HurtPoint", stored for the templates, not used.
  SkillMoveToPositionInTime() {
    mountOfStartGo = "AtkPoint";
    mountOfTargetGo = "HurtPoint";
  }
  void MoveToTargetEnd();

  engine::Handle<engine::Object> particle;
  float time = 0;
  EaseType easeType = EaseType::linear;
  engine::Vector3 pathStartOffset;
  engine::Vector3 pathMiddleOffset;
  engine::Vector3 pathEndOffset;

  engine::Vector3 mountTargetVec;
  std::vector<engine::Vector3> path;
  float curTime = 0;

 protected:
  SkillMoverClock Clock() const override { return SkillMoverClock::fightSpeed; }
  bool CanStart(const Skill& skill) const override;
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { MoveToTargetEnd(); }
};

// An effect to the main target's mount along a curve bent by `deviationDegree`, at `speed` along it;
// always sends the hit message on arrival.
class SkillCurveToTargetInSpeed : public SkillEffectMover<SendTargetEventBase> {
  ZR5_TYPE(SkillCurveToTargetInSpeed, SkillEffectMover<SendTargetEventBase>, "SkillCurveToTargetInSpeed")

 public:
  static void Describe(engine::TypeBuilder<SkillCurveToTargetInSpeed>& t) {
    t.Field("particle", &SkillCurveToTargetInSpeed::particle)
        .Field("mountOfStartGo", &SkillCurveToTargetInSpeed::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillCurveToTargetInSpeed::mountOfTargetGo)
        .Field("delay", &SkillCurveToTargetInSpeed::delay)
        .Field("speed", &SkillCurveToTargetInSpeed::speed)
        .Field("deviationDegree", &SkillCurveToTargetInSpeed::deviationDegree)
        .Field("orientToPath", &SkillCurveToTargetInSpeed::orientToPath)
        .Field("particleAutoDestroy", &SkillCurveToTargetInSpeed::particleAutoDestroy)
        .Field("movePosition", &SkillCurveToTargetInSpeed::movePosition)
        .Method("StartTargetEvent", &SkillCurveToTargetInSpeed::StartTargetEvent);
  }
  void StartTargetEvent();

  engine::Handle<engine::Object> particle;
  float speed = 0;
  // Degrees per world axis.
  engine::Vector3 deviationDegree;
  // particleAutoDestroy is stored for the templates, not used.

  engine::Handle<engine::Transform> mountTargetGo;
  std::vector<engine::Vector3> path;
  // Distance flown along the curve.
  float movePosition = 0;

 protected:
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { StartTargetEvent(); }
};

// As SkillCurveToTargetInSpeed by time, eased; sends the hit message as the straight movers do.
class SkillCurveToTargetInTime : public SkillEffectMover<SendTargetEventBase> {
  ZR5_TYPE(SkillCurveToTargetInTime, SkillEffectMover<SendTargetEventBase>, "SkillCurveToTargetInTime")

 public:
  static void Describe(engine::TypeBuilder<SkillCurveToTargetInTime>& t) {
    t.Field("particle", &SkillCurveToTargetInTime::particle)
        .Field("mountOfStartGo", &SkillCurveToTargetInTime::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillCurveToTargetInTime::mountOfTargetGo)
        .Field("delay", &SkillCurveToTargetInTime::delay)
        .Field("time", &SkillCurveToTargetInTime::time)
        .Field("easeType", &SkillCurveToTargetInTime::easeType)
        .Field("deviationDegree", &SkillCurveToTargetInTime::deviationDegree)
        .Field("orientToPath", &SkillCurveToTargetInTime::orientToPath)
        .Field("particleAutoDestroy", &SkillCurveToTargetInTime::particleAutoDestroy)
        .Field("curTime", &SkillCurveToTargetInTime::curTime)
        .Method("StartTargetEvent", &SkillCurveToTargetInTime::StartTargetEvent);
  }
  void StartTargetEvent();

  engine::Handle<engine::Object> particle;
  float time = 0;
  EaseType easeType = EaseType::linear;
  engine::Vector3 deviationDegree;
  // particleAutoDestroy is stored for the templates, not used.

  engine::Handle<engine::Transform> mountTargetGo;
  std::vector<engine::Vector3> path;
  float curTime = 0;

 protected:
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { StartTargetEvent(); }
};

// The common ground of the two caster movers: the caster's local position along `path` by time, eased,
// following the fight speed frame by frame (StartSkill does nothing). Effects off do not stop them.
class SkillCasterMover : public SkillMover<SkillBase> {
  ZR5_TYPE(SkillCasterMover, SkillMover<SkillBase>, "SkillCasterMover")

 public:
  static void Describe(engine::TypeBuilder<SkillCasterMover>& t) {
    t.Field("delay", &SkillCasterMover::delay)
        .Field("time", &SkillCasterMover::time)
        .Field("easeType", &SkillCasterMover::easeType)
        .Field("curTime", &SkillCasterMover::curTime);
  }

  float time = 0;
  EaseType easeType = EaseType::linear;

  std::vector<engine::Vector3> path;
  float curTime = 0;

 protected:
  SkillMoverClock Clock() const override { return SkillMoverClock::fightSpeed; }
  bool MovesEffects() const override { return false; }
  bool CanStart(const Skill& skill) const override { return static_cast<bool>(skill.startGo); }
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { Arrive(); }
  // The path from the skill's positions.
  virtual std::vector<engine::Vector3> MakePath(const Skill& /*skill*/) const { return {}; }
  // The last step; the caster as it is.
  virtual void Arrive() { DestroySelf(); }
};

// The caster from its start position to the skill's movePos; it keeps the position of its last moving
// frame.
class SkillPlayerMoveToPosistionInTime : public SkillCasterMover {
  ZR5_TYPE(SkillPlayerMoveToPosistionInTime, SkillCasterMover, "SkillPlayerMoveToPosistionInTime")

 protected:
  std::vector<engine::Vector3> MakePath(const Skill& skill) const override;
};

// The caster from movePos back to its start position; it ends exactly there.
class SkillPlayerMoveBackInTime : public SkillCasterMover {
  ZR5_TYPE(SkillPlayerMoveBackInTime, SkillCasterMover, "SkillPlayerMoveBackInTime")

 protected:
  std::vector<engine::Vector3> MakePath(const Skill& skill) const override;
  void Arrive() override;
};
