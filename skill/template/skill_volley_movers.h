#pragma once
// Template skill parts that throw several effects at once, each along its own randomised arc from the
// caster toward the skill's target position: a volley of copies of one effect from around the caster's
// mount, and flights from the launch points of a fly parent that burst part-way into a second effect
// scattering round the target (with its straight sibling, which only waits and ends). They are movers
// (skill_mover.h) on frame time after the fight-speed delay rule; none sends a hit message. Main thread only.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "skill/template/skill_base.h"
#include "skill/template/skill_mover.h"
#include "skill/template/skill_path.h"

// flyCount copies of `boomParticle`, each starting at a random whole-number offset (-2 to 1 per axis) from
// the caster's mount, at scale 5, each on its own arc 8 units above the straight line's middle (randomised
// by up to 2 per axis) to the target position (also randomised), for `time` seconds; all go back to the
// pool at the end. A flyCount of 0 or less ends the part at its start step.
class SkillMoveToPositionInTimes : public SkillMover<SkillBase> {
  ZR5_TYPE(SkillMoveToPositionInTimes, SkillMover<SkillBase>, "SkillMoveToPositionInTimes")

 public:
  static void Describe(engine::TypeBuilder<SkillMoveToPositionInTimes>& t) {
    t.Field("boomParticle", &SkillMoveToPositionInTimes::boomParticle)
        .Field("mountOfStartGo", &SkillMoveToPositionInTimes::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillMoveToPositionInTimes::mountOfTargetGo)
        .Field("delay", &SkillMoveToPositionInTimes::delay)
        .Field("time", &SkillMoveToPositionInTimes::time)
        .Field("easeType", &SkillMoveToPositionInTimes::easeType)
        .Field("orientToPath", &SkillMoveToPositionInTimes::orientToPath)
        .Field("particleAutoDestroy", &SkillMoveToPositionInTimes::particleAutoDestroy)
        .Field("flyCount", &SkillMoveToPositionInTimes::flyCount)
        .Field("curTime", &SkillMoveToPositionInTimes::curTime)
        .Method("MoveToTargetEnd", &SkillMoveToPositionInTimes::MoveToTargetEnd);
  }
  // Gives every effect back to the pool and finishes.
  void MoveToTargetEnd();

  engine::Handle<engine::Object> boomParticle;
  std::string mountOfStartGo;
  // Stored, not used.
  std::string mountOfTargetGo;
  float time = 0;
  EaseType easeType = EaseType::linear;
  // Stored, not used.
  bool orientToPath = true;
  bool particleAutoDestroy = true;
  int flyCount = 0;

  engine::Vector3 mountStartVec;
  engine::Vector3 mountTargetVec;
  float curTime = 0;
  // One slot per effect; the paths are relative to mountStartVec.
  std::vector<engine::Handle<engine::Transform>> boomList;
  std::vector<engine::Vector3> offsetList;
  std::vector<std::vector<engine::Vector3>> path;

 protected:
  void OnCreate() override;
  bool CanStart(const Skill& skill) const override;
  void Begin(Skill& skill) override;
  void Move(float step) override;
  void End() override { MoveToTargetEnd(); }

 private:
  void Prepare(const Skill& skill);
};

// What the two fly parts share: their settings, the launch points of the fly parent, the flying and the
// burst effects, and the end step (the fly parent shown again, every effect back to the pool).
class SkillFlyToBoomBase : public SkillMover<SkillBase> {
  ZR5_TYPE(SkillFlyToBoomBase, SkillMover<SkillBase>, "SkillFlyToBoomBase")

 public:
  static void Describe(engine::TypeBuilder<SkillFlyToBoomBase>& t) {
    t.Field("flyParticle", &SkillFlyToBoomBase::flyParticle)
        .Field("boomParticle", &SkillFlyToBoomBase::boomParticle)
        .Field("mountOfStartGo", &SkillFlyToBoomBase::mountOfStartGo)
        .Field("mountOfTargetGo", &SkillFlyToBoomBase::mountOfTargetGo)
        .Field("delay", &SkillFlyToBoomBase::delay)
        .Field("time", &SkillFlyToBoomBase::time)
        .Field("easeType", &SkillFlyToBoomBase::easeType)
        .Field("orientToPath", &SkillFlyToBoomBase::orientToPath)
        .Field("particleAutoDestroy", &SkillFlyToBoomBase::particleAutoDestroy)
        .Field("flyParent", &SkillFlyToBoomBase::flyParent)
        .Field("curTime", &SkillFlyToBoomBase::curTime)
        .Method("MoveToTargetEnd", &SkillFlyToBoomBase::MoveToTargetEnd);
  }
  // Shows the fly parent again, gives every flying and burst effect back to the pool and finishes.
  void MoveToTargetEnd();
  // Whether the throw can go ahead.
  virtual bool InitData() { return true; }

  engine::Handle<engine::Object> flyParticle;
  engine::Handle<engine::Object> boomParticle;
  std::string mountOfStartGo;
  // Stored, not used.
  std::string mountOfTargetGo;
  float time = 0;
  EaseType easeType = EaseType::linear;
  // Stored, not used.
  bool orientToPath = true;
  bool particleAutoDestroy = true;
  // The launch points are its direct children, each placed by its first child. A template setting (a
  // reference into the skill template), so that a template can give the part its launch points.
  engine::Handle<engine::Transform> flyParent;

  int flyCount = 0;
  std::vector<engine::Handle<engine::Transform>> flyList;
  std::vector<engine::Handle<engine::Transform>> boomList;
  std::vector<engine::Vector3> offsetList;
  engine::Vector3 mountStartVec;
  engine::Vector3 mountTargetVec;
  engine::Vector3 boomTargetPos;
  engine::Vector3 curPos;
  float curTime = 0;
  // The burst has happened.
  bool flyBoom = false;
  // Past the launch: the state after run (3).
  bool fly = false;

 protected:
  bool CanStart(const Skill& skill) const override;
  void End() override { MoveToTargetEnd(); }
};

// One flight per launch point of the fly parent along a randomised arc past the target position; at 40% of
// the time each flight bursts into `boomParticle`, which flies to a random point round the target (3 units
// across, up to 1 up) and is hidden when there; the part ends at 95%. Without a fly parent, or one without
// launch points, it ends after its delay without showing anything.
class SkillFlyToBoomBeizer : public SkillFlyToBoomBase {
  ZR5_TYPE(SkillFlyToBoomBeizer, SkillFlyToBoomBase, "SkillFlyToBoomBeizer")

 public:
  bool InitData() override;

  // One path of 12 points per launch point, relative to it.
  std::vector<std::vector<engine::Vector3>> path;

 protected:
  void Begin(Skill& skill) override;
  void Move(float step) override;
};

// The straight sibling: it has no fly data of its own, so after its delay it only ends.
class SkillFlyToBoom : public SkillFlyToBoomBase {
  ZR5_TYPE(SkillFlyToBoom, SkillFlyToBoomBase, "SkillFlyToBoom")

 public:
  // One shared path, never made.
  std::vector<engine::Vector3> path;

 protected:
  void Begin(Skill& skill) override;
  void Move(float /*step*/) override {}
};
