/*
 * Tracks which named state each animator layer is in and for how long, with no transitions between
 * states. AnimatorController holds the states as parallel lists of names, clip names and clip
 * lengths, and Animator looks a state up there whenever it needs its clip. Play sets a layer's
 * entry, OnUpdate advances it, and the getters read it back.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

void AnimatorController::AddState(std::string name, const Clip& clip) {
  const std::size_t i = stateNames.size();
  stateNames.push_back(std::move(name));
  // The clip lists may be shorter than the state list; padding them to `i` puts the new clip at
  // its state's index. With 3 states and 1 clip name, the new name lands at index 3, not 1.
  clipNames.resize(i);
  clipLengths.resize(i);
  clipNames.push_back(clip.name);
  clipLengths.push_back(clip.length);
  // Looping is recorded by clip name, so it holds for every state that uses the clip.
  if (clip.loop && std::find(loopClips.begin(), loopClips.end(), clip.name) == loopClips.end())
    loopClips.push_back(clip.name);
}

bool AnimatorController::HasState(std::string_view name) const {
  return std::find(stateNames.begin(), stateNames.end(), name) != stateNames.end();
}

std::optional<AnimatorController::Clip> AnimatorController::ClipOf(std::string_view state) const {
  const auto it = std::find(stateNames.begin(), stateNames.end(), state);
  if (it == stateNames.end()) return std::nullopt;
  const auto i = static_cast<std::size_t>(it - stateNames.begin());
  // A state without a clip entry gets an empty name and length 0, which still differs from the
  // nullopt of an unknown state.
  Clip clip{i < clipNames.size() ? clipNames[i] : std::string(),
            i < clipLengths.size() ? clipLengths[i] : 0.0f};
  clip.loop = std::find(loopClips.begin(), loopClips.end(), clip.name) != loopClips.end();
  return clip;
}

std::vector<AnimatorController::Clip> AnimatorController::AnimationClips() const {
  std::vector<Clip> out;
  for (const std::string& state : stateNames) {
    // ClipOf has a value here, because the name comes from the list it searches.
    Clip clip = *ClipOf(state);
    if (std::none_of(out.begin(), out.end(), [&](const Clip& c) { return c.name == clip.name; }))
      out.push_back(std::move(clip));
  }
  return out;
}

bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (!runtimeAnimatorController || !runtimeAnimatorController->HasState(stateName)) return false;
  const auto clip = runtimeAnimatorController->ClipOf(stateName);
  // The start is a fraction of the clip: 0.5 on a 2 s clip begins at 1 s. The layer's earlier
  // state is overwritten.
  layers_[layer] = Playing{std::string(stateName), normalizedTime * clip->length};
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
  const auto clip = runtimeAnimatorController->ClipOf(it->second.state);
  // A clip that does not loop goes past 1: 3 s into a 2 s clip gives 1.5. Zero length gives 0 and
  // avoids the division.
  return clip && clip->length > 0 ? it->second.time / clip->length : 0.0f;
}

void Animator::OnEnable() {
  // Starts the first state only when layer 0 is empty, so a state played before enabling, or kept
  // from an earlier enable, goes on.
  if (runtimeAnimatorController && !runtimeAnimatorController->stateNames.empty() && !layers_.contains(0))
    Play(runtimeAnimatorController->stateNames.front(), 0, 0);
}

void Animator::OnUpdate() {
  if (!runtimeAnimatorController) return;
  const float delta = Time::DeltaTime() * speed;
  for (auto& [layer, playing] : layers_) {
    playing.time += delta;
    const auto clip = runtimeAnimatorController->ClipOf(playing.state);
    // Wraps with the remainder: 1.9 s plus 0.3 s on a 2 s clip gives 0.2 s.
    if (clip && clip->length > 0 && clip->loop) playing.time = std::fmod(playing.time, clip->length);
  }
}

// Returns whether the hierarchy flag is set afterwards, so an object that already had it also
// gives true. A null object or one without an Animator gives false.
bool RestoreTransformHierarchy(SceneObject* object) {
  Animator* animator = object ? object->GetComponent<Animator>() : nullptr;
  if (!animator) return false;
  if (!animator->hasTransformHierarchy && animator->canRestoreTransformHierarchy)
    animator->hasTransformHierarchy = true;
  return animator->hasTransformHierarchy;
}

}  // namespace engine
