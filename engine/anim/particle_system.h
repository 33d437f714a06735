#pragma once
// Particle systems. Headless, so a particle system is only the mark that its object emits particles: the
// renderers under it draw them, and code that orders a panel's effects finds the effects by this mark.

#include "engine/core/component.h"

namespace engine {

class ParticleSystem : public Component {
  ZR5_TYPE(ParticleSystem, Component, "Engine.ParticleSystem")
};

}  // namespace engine
