#pragma once
// Makes the animation library's kinds known to the type registry.

namespace engine {

// Registers Animation, AnimationClip and ParticleSystem (so templates name the component and data entries the
// clips); calling it again changes nothing. engine::RegisterEngineTypes calls it.
void RegisterAnimTypes();

}  // namespace engine
