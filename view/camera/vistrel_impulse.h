#pragma once
// The impulse clip of timelines: when the timeline reaches the clip, its impulse source (an exposed
// reference resolved through the playing director) generates one impulse of the virtual-camera system, so
// that battle and skill timelines can shake the virtual cameras that listen for impulses. Timeline assets
// carry the clip; nothing here creates one.

#include <memory>

#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/core/object.h"

namespace Vistrel::Timeline {

class VistrelImpulsePlayable : public engine::PlayableBehaviour {
 public:
  engine::Handle<engine::ImpulseSource> ImpulseSource;
  bool IsValid() const { return static_cast<bool>(ImpulseSource); }
  // One impulse at the source's position with its default velocity; nothing without a source.
  void OnBehaviourPlay() override;
};

class VistrelImpulse : public engine::PlayableAsset {
 public:
  engine::ExposedReference ImpulseSource;
  std::unique_ptr<engine::PlayableBehaviour> CreatePlayable(engine::TimelineDirector& director) override;
};

}  // namespace Vistrel::Timeline
