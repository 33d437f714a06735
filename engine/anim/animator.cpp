#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

void AnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> clip) {
  stateNames.push_back(std::move(name));
  stateClips.resize(stateNames.size() - 1);
  stateClips.push_back(std::move(clip));
}

bool AnimatorController::HasState(std::string_view name) const {
  return std::find(stateNames.begin(), stateNames.end(), name) != stateNames.end();
}

AnimationClip* AnimatorController::ClipOf(std::string_view state) const {
  const auto it = std::find(stateNames.begin(), stateNames.end(), state);
  if (it == stateNames.end()) return nullptr;
  const auto i = static_cast<std::size_t>(it - stateNames.begin());
  return i < stateClips.size() ? stateClips[i].get() : nullptr;
}

std::vector<AnimationClip*> AnimatorController::AnimationClips() const {
  std::vector<AnimationClip*> out;
  for (const auto& clip : stateClips)
    if (clip && std::find(out.begin(), out.end(), clip.get()) == out.end()) out.push_back(clip.get());
  return out;
}

bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (!runtimeAnimatorController || !runtimeAnimatorController->HasState(stateName)) return false;
  const AnimationClip* clip = runtimeAnimatorController->ClipOf(stateName);
  layers_[layer] = Playing{std::string(stateName), clip ? normalizedTime * clip->length : 0.0f};
  return true;
}

std::string Animator::GetCurrentStateName(int layer) const {
  const auto it = layers_.find(layer);
  return it == layers_.end() ? std::string() : it->second.state;
}

bool Animator::IsInState(int layer, std::string_view stateName) const {
  const auto it = layers_.find(layer);
  return it != layers_.end() && it->second.state == stateName;
}

float Animator::GetNormalizedTime(int layer) const {
  const auto it = layers_.find(layer);
  if (it == layers_.end() || !runtimeAnimatorController) return 0;
  const AnimationClip* clip = runtimeAnimatorController->ClipOf(it->second.state);
  return clip && clip->length > 0 ? it->second.time / clip->length : 0.0f;
}

void Animator::OnEnable() {
  if (runtimeAnimatorController && !runtimeAnimatorController->stateNames.empty() && !layers_.contains(0))
    Play(runtimeAnimatorController->stateNames.front(), 0, 0);
}

void Animator::OnUpdate() {
  if (!runtimeAnimatorController) return;
  const float delta = Time::DeltaTime() * speed;
  for (auto& [layer, playing] : layers_) {
    playing.time += delta;
    const AnimationClip* clip = runtimeAnimatorController->ClipOf(playing.state);
    if (clip && clip->length > 0 && clip->wrapMode == WrapMode::Loop)
      playing.time = std::fmod(playing.time, clip->length);
  }
}

}  // namespace engine
