/*
 * A play clock in scaled time that OnUpdate advances while a play is under way and that IsAlive
 * compares with the settings.
 */
#include "engine/anim/particle_system.h"

#include "engine/core/time.h"

namespace engine {

void ParticleSystem::Play() {
  playing_ = true;
  started_ = true;
  time_ = 0;
}

void ParticleSystem::Stop() {
  playing_ = false;
  started_ = false;
}

bool ParticleSystem::IsAlive() const {
  if (!started_) return false;
  if (loop && playing_) return true;
  // With the default times and loop off, playing_ drops at 5 seconds but the system stays alive
  // until 0 + 5 + 5 = 10.
  return time_ < startDelay + duration + startLifetime;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::OnUpdate() {
  if (!started_) return;
  time_ += Time::DeltaTime() * simulationSpeed;
  if (!loop && playing_ && time_ >= startDelay + duration) playing_ = false;
}

}  // namespace engine
