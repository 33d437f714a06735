#pragma once
// State-machine animation: an animator plays the states of its controller, each state one clip, on
// numbered layers. Headless, so no pose is computed and no transition blends: a state plays from when it
// is entered until another is played; its time runs in scaled time times the animator's speed, and a
// looping clip wraps. The controller's first state is the default one, entered when the animator is
// enabled with no state on layer 0.
//
// Controllers come from bundles as data entries of type "Engine.AnimatorController" that templates name by
// asset reference, or are made at run time. A model may be imported with its bone hierarchy optimised away
// (the bones live only inside the animation system); code that needs the bone transforms asks for them to be
// restored.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/data_asset.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace engine {

class AnimatorController : public DataAsset {
  ZR5_TYPE(AnimatorController, DataAsset, "Engine.AnimatorController")

 public:
  static void Describe(TypeBuilder<AnimatorController>& t) {
    t.Field("stateNames", &AnimatorController::stateNames)
        .Field("clipNames", &AnimatorController::clipNames)
        .Field("clipLengths", &AnimatorController::clipLengths)
        .Field("loopClips", &AnimatorController::loopClips);
  }

  // One clip a state plays.
  struct Clip {
    std::string name;
    float length = 0;
    bool loop = false;
  };

  // The states by name, and at the same index the name and length in seconds of the clip each plays (a
  // missing entry: a clip without name, of length 0); the names of the clips that loop (the others play
  // once). Kept as plain values, so that a data entry can carry them.
  std::vector<std::string> stateNames;
  std::vector<std::string> clipNames;
  std::vector<float> clipLengths;
  std::vector<std::string> loopClips;

  // Appends a state playing a clip of that name, length and looping.
  void AddState(std::string name, const Clip& clip);
  bool HasState(std::string_view name) const;
  // The clip of that state; none for a state that does not exist.
  std::optional<Clip> ClipOf(std::string_view state) const;
  // Every clip the states use, in state order, once each by name.
  std::vector<Clip> AnimationClips() const;
};

class Animator : public Component {
  ZR5_TYPE(Animator, Component, "Engine.Animator")

 public:
  static void Describe(TypeBuilder<Animator>& t) {
    t.Field("runtimeAnimatorController", &Animator::runtimeAnimatorController)
        .Field("speed", &Animator::speed)
        .Field("hasTransformHierarchy", &Animator::hasTransformHierarchy)
        .Field("canRestoreTransformHierarchy", &Animator::canRestoreTransformHierarchy);
  }

  // None by default: nothing plays.
  std::shared_ptr<AnimatorController> runtimeAnimatorController;
  // Factor on scaled time; 1 by default.
  float speed = 1;
  // False when the model's bone transforms were optimised away.
  bool hasTransformHierarchy = true;
  // Whether the optimised model kept what restoring its bone transforms needs.
  bool canRestoreTransformHierarchy = true;

  // Enters the state of that name on `layer` at `normalizedTime` (0 its start, 1 its end); false, changing
  // nothing, when the controller has no such state.
  bool Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  // The state playing on `layer`; empty when none is.
  std::string GetCurrentStateName(int layer) const;
  bool IsInState(int layer, std::string_view stateName) const;
  // Time into the current state over its clip's length (it grows past 1 for a clip that does not loop);
  // 0 without a state or for a clip of length 0.
  float GetNormalizedTime(int layer) const;

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  struct Playing {
    std::string state;
    float time = 0;
  };
  std::map<int, Playing> layers_;
};

class SceneObject;

// Restores the bone transforms of the animator on `object`: true when it has them afterwards, false when
// the object has no animator or its hierarchy cannot be restored.
bool RestoreTransformHierarchy(SceneObject* object);

}  // namespace engine
