#pragma once
// The movement event handlers: run to the target, jump to the target, jump back, go back to the slot, turn
// toward the target and turn back to the default facing. They act on the acting unit's transform; moves
// and turns are tweens, jumps routines on the id-keyed routine runner. Durations count frames of 1/30 s
// for moves and jumps and seconds of scaled time for turns. All but "RotateReset" are dead at once.

#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "skill/skill_event_handler.h"
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

enum class SeMoveEnum : int { moveToTarget = 0, moveToCasterCamp = 1, moveToTargetCamp = 2 };

class SkillEvent_MoveToTarget : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_MoveToTarget, SkillEventHandler, "Zal.Skill.SkillEvent_MoveToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_MoveToTarget>& t) {
    DescribeHandler(t, "MoveToTarget");
  }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;

  bool needReset = false;
};

class SkillEvent_JumpToTarget : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_JumpToTarget, SkillEventHandler, "Zal.Skill.SkillEvent_JumpToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_JumpToTarget>& t) {
    DescribeHandler(t, "JumpToTarget");
  }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;

  int id = -1;
  engine::Vector3 selfPos, centerPos, targetPos;
  engine::Handle<SceneEntity> newHeroFsm;
  float Factor = 0;
};

class SkillEvent_JumpBack : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_JumpBack, SkillEventHandler, "Zal.Skill.SkillEvent_JumpBack")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_JumpBack>& t) { DescribeHandler(t, "JumpBack"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;

  int id = -1;
  engine::Vector3 selfPos, centerPos, targetPos;
  engine::Handle<SceneEntity> newHeroFsm;
  float Factor = 0;
};

class SkillEvent_GoBack : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_GoBack, SkillEventHandler, "Zal.Skill.SkillEvent_GoBack")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_GoBack>& t) { DescribeHandler(t, "GoBack"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;
};

class SkillEvent_RotateToTarget : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_RotateToTarget, SkillEventHandler, "Zal.Skill.SkillEvent_RotateToTarget")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_RotateToTarget>& t) {
    DescribeHandler(t, "RotateToTarget");
  }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;
};

class SkillEvent_RotateReset : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_RotateReset, SkillEventHandler, "Zal.Skill.SkillEvent_RotateReset")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_RotateReset>& t) { DescribeHandler(t, "RotateReset"); }
  using SkillEventHandler::SkillEventHandler;

  void DoNew(SceneEntity* selfFSM) override;
};

// The jump of the jump handlers: one step per frame from the frame after it starts, along the curve
// p0, p1, p2 over `frames` frames of 1/30 s; 0 frames or fewer land at once.
void StartJump(SceneEntity* unit, engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, double frames);

}  // namespace Zal::Skill
