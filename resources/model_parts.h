#pragma once
// What the model loader needs of a character model's holder and of its pose player. Both live in the fight
// layer above (the character model holder and the bone-pose player implement these), so the loader reaches
// them through these interfaces. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/anim/listener.h"
#include "engine/core/transform.h"

namespace Quillmore::Resources {

// A component that loads one character model by asset path and hangs it under its object.
class ICharacterModelHolder {
 public:
  virtual ~ICharacterModelHolder() = default;
  // Gives the model back to its pool; the holder is empty afterwards.
  virtual void Clear() = 0;
  // Starts loading the model at `path` (now, or once the holder's object is active).
  virtual void OnLoad(std::string path) = 0;
  // The root of the attached model, or none.
  virtual engine::Transform* MeshRoot() const = 0;
  // Remembers the sorting order and gives it to the model's renderers; false without a model.
  virtual bool SetOrderInLayer(int LayerIndex) = 0;
  // The action called once each time a model has been attached; it replaces the earlier one.
  virtual void SetLoadFinished(std::function<void()> action) = 0;
};

// A component on a model's root that plays its pose clips by name.
class IPosePlayer {
 public:
  virtual ~IPosePlayer() = default;
  // Queues the named clip over all its frames for the next step.
  virtual void Play(std::string_view clipName) = 0;
  // The clip queued when a clip that does not loop ends; empty: hold the end.
  virtual void SetDefaultAnimation(std::string name) = 0;
  virtual void StartAnimation() = 0;
  virtual void StopAnimation() = 0;
  // Runs one step now.
  virtual void _OnUpdate() = 0;
  // Listeners of the end of a clip, called with the frame index.
  virtual void AddPlayEndListener(std::string_view clipName, engine::Listener<int> action) = 0;
  virtual void RemovePlayEndListener(std::string_view clipName, const engine::Listener<int>& action) = 0;
};

}  // namespace Quillmore::Resources
