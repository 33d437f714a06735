/*
 * Drives named clips from a requested action state. SetState only records the request; OnUpdate
 * notices that it differs from the last state, has ChangeAnimation start the clip and set the time
 * left, and counts that time down to the fallback and the finish callback. Without a bound
 * animation OnUpdate does nothing, and a speed set by then waits for OnFixedStep.
 */
#include "fight/pose/role_action.h"

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "foundation/scene/scene_helper.h"

namespace {

using State = RoleAction::state;

// The states whose clips take the speed ("show" does not).
constexpr State kSpeedStates[] = {State::idle, State::attack01, State::attack02, State::attack03, State::hurt,
                                  State::dead, State::enter,    State::revive,   State::victory};

// Stun asks for the same clip name as idle, since both map to type 1.
std::string ActionName(State s) {
  return ActionTypes::GetActionName(RoleAction::GetActionTypeByState(s));
}

bool Holds(State s) {
  return s == State::dead || s == State::stun || s == State::staystill;
}

}  // namespace

int RoleAction::GetActionTypeByState(state s) {
  const auto value = static_cast<std::int32_t>(s);
  // The enum's numbers from idle to victory are the action types themselves (hurt is 5 and gives
  // 5), so renumbering the enum would change the clips.
  if (value >= 1 && value <= 10) return value;
  if (s == state::stun || s == state::staystill) return 1;
  return 0;
}

void RoleAction::SetState(state s, OnActionFinished finishFunc) {
  // An ignored request drops `finishFunc` as well, while an accepted one replaces a waiting
  // callback without running it.
  if (s == _curState || _curState == state::dead) return;
  _curState = s;
  finishedFunc = std::move(finishFunc);
}

engine::AnimationClip* RoleAction::GetAnimationClip(state s) const {
  engine::Animation* animation = _roleAni.Get();
  return animation ? animation->GetClip(ActionName(s)) : nullptr;
}

float RoleAction::GetActionLength(state s) const {
  const engine::AnimationClip* clip = GetAnimationClip(s);
  return clip ? clip->length : 0.0f;
}

std::string RoleAction::UnitName() const {
  return _self ? _self->Name() : std::string();
}

void RoleAction::ResetRoleAnimation(engine::SceneObject* model) {
  if (!model) {
    engine::Log::Info("Model error: empty Model in {}", UnitName());
    return;
  }
  _roleAni = model->GetComponent<engine::Animation>();
  if (!_roleAni) {
    engine::Log::Info("Animation error: empty anmation in {}", UnitName());
    return;
  }
  // A state requested before the model was bound is kept, and its clip starts at the next update.
  if (_curState == state::none) {
    _curState = state::idle;
    if (_playSpeed == 0) _playSpeed = defaultPlaySpeed;
  }
}

void RoleAction::playSpeed(float value) {
  _playSpeed = value;
  engine::Animation* animation = _roleAni.Get();
  if (!animation) {
    changeSpeed = true;
    return;
  }
  for (State s : kSpeedStates)
    if (engine::AnimationState* clipState = animation->GetState(ActionName(s))) clipState->speed = value;
  changeSpeed = false;
}

void RoleAction::OnStart() {
  _roleAni = GetSceneObject()->GetComponentInChildren<engine::Animation>();
  if (_curState == state::none && _roleAni) _curState = state::idle;
}

void RoleAction::OnFixedStep() {
  if (changeSpeed && _roleAni) playSpeed(_playSpeed);
}

void RoleAction::OnUpdate() {
  if (!_roleAni) return;
  if (_curState != _lastState) {
    _lastState = _curState;
    ChangeAnimation();
  }
  if (_actionTime > 0) {
    _actionTime -= engine::Time::DeltaTime();
    if (_actionTime <= 0) {
      if (!Holds(_curState)) {
        // Both are set together, or the next update would see a change and start the clip a second
        // time.
        _curState = _lastState = defaultAction;
        ChangeAnimation();
      }
      // Runs for holding states too; they only skip the fallback.
      if (finishedFunc) {
        // Cleared first: the callback may set the next one.
        OnActionFinished finished = std::move(finishedFunc);
        finishedFunc = nullptr;
        finished();
      }
    }
  }
}

void RoleAction::ChangeAnimation() {
  engine::Animation* animation = _roleAni.Get();
  if (!animation) return;
  if (_curState == state::dead) animation->Stop();
  if (_curState == state::staystill) {
    animation->Stop();
    return;
  }
  // A clip of 1.2 seconds at speed 2 with frames of 0.02 gives 0.6 - 0.02 = 0.58 seconds.
  if (engine::AnimationClip* clip = GetAnimationClip(_curState)) {
    animation->Play(ActionName(_curState));
    // A speed of 0 makes the time infinite: the clip never runs out.
    _actionTime = clip->length / _playSpeed - engine::Time::DeltaTime();
  } else {
    // Must be above 0: OnUpdate counts down only from a positive time, and at 0 the callback would
    // not run.
    _actionTime = 0.01f;
  }
}
