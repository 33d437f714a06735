#pragma once
// Makes the animation library's kinds known to the type registry.

namespace engine {

// Registers Animation, AnimationClip, ParticleSystem, Animator and AnimatorController (so templates name the
// components and data entries the clips and controllers); calling it again changes nothing.
// engine::RegisterEngineTypes calls it.
void RegisterAnimTypes();

}  // namespace engine
