#pragma once
// RoleAction: the action states of a model animated by the engine's clip animation (named clips) instead of
// bone poses. A state chooses a clip by action name; when its time has run out the state falls back to the
// default one, unless it is a state that holds (dead, stun, stay still), and a one-shot finish callback
// runs. Scripts drive it. AnimatorPlayEnd is a flag an animation event clears; AnimatorFrameSet a marker.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"

class RoleAction : public engine::Component {
  ZR5_TYPE(RoleAction, engine::Component, "RoleAction")

 public:
  enum class state : std::int32_t {
    none = 0,
    idle = 1,
    attack01 = 2,
    attack02 = 3,
    attack03 = 4,
    hurt = 5,
    dead = 6,
    enter = 7,
    revive = 8,
    show = 9,
    victory = 10,
    stun = 11,
    staystill = 12,
  };
  using OnActionFinished = std::function<void()>;

  static void Describe(engine::TypeBuilder<RoleAction>& t) {
    t.Field("defaultAction", &RoleAction::defaultAction)
        .Field("defaultPlaySpeed", &RoleAction::defaultPlaySpeed)
        .Field("disorder", &RoleAction::disorder);
  }

  // The fight unit, named in log texts; none by default.
  engine::Handle<engine::Component> _self;
  // Kept for scripts; no effect here.
  bool disorder = false;
  // Runs once when the current clip's time runs out; none by default.
  OnActionFinished finishedFunc;
  // The state to fall back to; idle by default.
  state defaultAction = state::idle;
  // The speed taken when the speed is still 0; 1 by default.
  float defaultPlaySpeed = 1;

  // Ignored when `s` is the current state or the current state is dead; otherwise the state becomes `s`
  // (its clip changes at the next frame) with `finishFunc` as the finish callback.
  void SetState(state s, OnActionFinished finishFunc = {});
  // The state becomes idle, also from dead.
  void Relive() { _curState = state::idle; }
  // Current and last state become none.
  void clear() { _curState = _lastState = state::none; }
  // Binds the clip animation of the model object itself (see the state machine's start).
  void ResetRoleAnimation(engine::SceneObject* model);
  // The animation's clip named by the state's action name, or none.
  engine::AnimationClip* GetAnimationClip(state s) const;
  // That clip's length in seconds, or 0.
  float GetActionLength(state s) const;
  // The action type of a state: 1 to 10 for idle to victory, 1 for stun and stay still, 0 otherwise.
  static int GetActionTypeByState(state s);

  // The wanted state (scripts read it as `_curState`) and the bound animation (`_roleAni`).
  state CurState() const { return _curState; }
  engine::Animation* RoleAni() const { return _roleAni.Get(); }
  float playSpeed() const { return _playSpeed; }
  // Stores the speed and gives it to the clips of the action states (not "show"); before an animation is
  // bound the speed is applied at the first fixed step after binding.
  void playSpeed(float value);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnFixedStep() override;

 private:
  void ChangeAnimation();
  std::string UnitName() const;

  state _curState = state::none;
  state _lastState = state::none;  // the state whose clip is playing
  engine::Handle<engine::Animation> _roleAni;
  float _actionTime = 0;  // seconds left of the current clip (scaled time)
  float _playSpeed = 0;
  bool changeSpeed = false;  // a speed set before the animation was known, still to be applied
};

class AnimatorPlayEnd : public engine::Component {
  ZR5_TYPE(AnimatorPlayEnd, engine::Component, "AnimatorPlayEnd")

 public:
  static void Describe(engine::TypeBuilder<AnimatorPlayEnd>& t) {
    t.Field("isPlaying", &AnimatorPlayEnd::isPlaying).Method("PlayEnd", &AnimatorPlayEnd::PlayEnd);
  }
  bool isPlaying = false;
  // Meant as an animation event of the object's animation.
  void PlayEnd() { isPlaying = false; }

 protected:
  void OnCreate() override { isPlaying = true; }
};

class AnimatorFrameSet : public engine::Component {
  ZR5_TYPE(AnimatorFrameSet, engine::Component, "AnimatorFrameSet")
};
