#pragma once
// The shared steps of the template skill parts that move one thing along a path: a start delay, a start
// step that runs at most once (a skill, its caster, its main target where needed and effects on, else
// straight to the end step), the moving frames, and an end step that finishes the part. A mover states only
// what varies: its clock, where its path comes from (Begin), how its progress advances (Move, by time or by
// speed through the rules below) and what its end does (End). Main thread only.
//
//   class SkillFlyToTarget : public SkillEffectMover<SkillBase> {
//     ZR5_TYPE(SkillFlyToTarget, SkillEffectMover<SkillBase>, "SkillFlyToTarget")
//    protected:
//     void Begin(Skill& skill) override;  // spawn at the start mount, set up the path
//     void Move(float step) override;     // AdvanceInTime, then place the effect on the path
//     void End() override;                // give the effect back, DestroySelf
//   };

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "skill/template/skill_base.h"
#include "skill/template/skill_path.h"

enum class SkillMoveState : int { delay = 0, start = 1, move = 2 };

// How a mover counts its delay and its flight.
enum class SkillMoverClock {
  // StartSkill shortens the delay once by the fight-speed delay rule; the delay and the flight then count
  // frame time.
  frameTime,
  // Every frame playSpeed becomes the fight speed, and the delay and the flight count frame time ×
  // playSpeed; StartSkill leaves the delay as it is.
  fightSpeed,
};

// `Base` is SkillBase, or SendTargetEventBase for the movers that can send the hit message (its finish also
// cancels the part's delayed calls). The class has no type description of its own: each mover describes
// the settings it shows, those of this class included. A mover that moves effects finishes at once when it
// is created with effects off.
template <typename Base>
class SkillMover : public Base {
 public:
  // With the frame-time clock and unless finished, the fight-speed delay rule applied to `delay`.
  void StartSkill(float speed) override;

  // Seconds before the start step.
  float delay = 0;
  SkillMoveState state = SkillMoveState::delay;

  // The effect template `setting` names, spawned from the skill effect pool under `parent` (at the root
  // without one) and given the auto-destroy component when `autoDestroy`; none without a template.
  static engine::Transform* SpawnEffect(engine::Object* setting, bool autoDestroy = false,
                                        engine::Transform* parent = nullptr);

 protected:
  // Whether what moves is effects; true by default. The effects-off rule holds only for such movers.
  virtual bool MovesEffects() const { return true; }
  // Frame time by default.
  virtual SkillMoverClock Clock() const { return SkillMoverClock::frameTime; }
  // Whether the start step can go on with `skill`; by default its caster and main target are there and
  // effects are on.
  virtual bool CanStart(const Skill& skill) const;
  // The start step once CanStart holds: what moves and its path. The state is `move` after it.
  virtual void Begin(Skill& skill) = 0;
  // One moving frame of `step` seconds by the mover's clock.
  virtual void Move(float step) = 0;
  // The end step, on arrival or when the start step cannot go on; it finishes the part.
  virtual void End() = 0;

  void OnCreate() override;
  void OnUpdate() override;

  // The flight parameter curTime / time; a time of 0 or less is over at once (1).
  static float FlightParameter(float curTime, float time) { return time > 0 ? curTime / time : 1.0f; }
  // The progress rule by time: `curTime` grows by `step`. Once the flight parameter reaches 1 the end step
  // runs and the result is false; otherwise `t` is the parameter.
  bool AdvanceInTime(float& curTime, float time, float step, float& t);
};

// The movers that fly one effect from a mount on the caster: the settings they share, the effect they
// spawn, and the placing and straight-moving rules.
template <typename Base>
class SkillEffectMover : public SkillMover<Base> {
 public:
  // The mount on the caster where the flight starts, and on the main target where it ends.
  std::string mountOfStartGo;
  std::string mountOfTargetGo;
  // Turn the effect along its path every frame.
  bool orientToPath = true;
  // Give the effect the auto-destroy component (for the movers that use it).
  bool particleAutoDestroy = true;

  // The flying effect.
  engine::Handle<engine::Transform> particleGo;

 protected:
  // The world position of the start mount on the skill's caster.
  engine::Vector3 StartMount(const Skill& skill) const;
  // Puts the effect at the path's point for t (eased) and, when orientToPath, turns it to the point 0.05
  // further on. Nothing without an effect.
  void PlaceOnPath(const std::vector<engine::Vector3>& path, float t, EaseType ease);
  // The progress rule by speed along a straight line: the effect moves toward `to` by at most `length` and,
  // when orientToPath, looks at it. True once it is within `within` of `to`; false without an effect.
  bool MoveStraight(engine::Vector3 to, float length, float within);
};

extern template class SkillMover<SkillBase>;
extern template class SkillMover<SendTargetEventBase>;
extern template class SkillEffectMover<SkillBase>;
extern template class SkillEffectMover<SendTargetEventBase>;
