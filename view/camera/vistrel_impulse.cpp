/*
 * Resolves the clip's impulse source when the director has the playable built and fires one
 * impulse from it at play; an object of another type counts as no source.
 */
#include "view/camera/vistrel_impulse.h"

namespace Vistrel::Timeline {

void VistrelImpulsePlayable::OnBehaviourPlay() {
  engine::PlayableBehaviour::OnBehaviourPlay();
  if (engine::ImpulseSource* source = ImpulseSource.Get()) source->GenerateImpulse();
}

std::unique_ptr<engine::PlayableBehaviour> VistrelImpulse::CreatePlayable(
    engine::TimelineDirector& director) {
  auto playable = std::make_unique<VistrelImpulsePlayable>();
  playable->ImpulseSource = dynamic_cast<engine::ImpulseSource*>(ImpulseSource.Resolve(director));
  return playable;
}

}  // namespace Vistrel::Timeline
