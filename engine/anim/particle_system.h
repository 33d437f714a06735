#pragma once
// Particle systems. Headless, so no particle is simulated: a system is its settings (how many particles it
// may hold, how long it emits, how long each particle lives, their size, speed and gravity, the playback
// speed) and a play clock in scaled time. The renderers under it draw the particles, and code that orders a
// panel's effects finds the effects by this component.
//
// Playback: a system plays from when it is enabled (playOnAwake, the default) or Play is called. It is alive
// while it plays and, once its emission has ended (start delay + duration for a system that does not loop),
// for the start lifetime more, the life of its last particles. Stop ends it at once (no particles stay).

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace engine {

class ParticleSystem : public Component {
  ZR5_TYPE(ParticleSystem, Component, "Engine.ParticleSystem")

 public:
  static void Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Field("playOnAwake", &ParticleSystem::playOnAwake);
  }

  // How many particles may live at once; 1000 by default.
  int maxParticles = 1000;
  // Seconds of one emission pass; 5 by default.
  float duration = 5;
  // Emits pass after pass; true by default.
  bool loop = true;
  // Seconds before emission starts; 0 by default.
  float startDelay = 0;
  // Seconds each particle lives; 5 by default.
  float startLifetime = 5;
  // 1 by default.
  float startSize = 1;
  // 5 by default.
  float startSpeed = 5;
  // 0 by default.
  float gravityModifier = 0;
  // Factor on scaled time for the play clock; 1 by default.
  float simulationSpeed = 1;
  // Plays when enabled; true by default.
  bool playOnAwake = true;

  // Starts from the beginning.
  void Play();
  // Ends playback; the system is no longer alive.
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Playing, or within the life of the last particles after a non-looping emission.
  bool IsAlive() const;
  // Seconds played (scaled time x simulationSpeed).
  float Time() const { return time_; }

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  bool playing_ = false;
  bool started_ = false;  // played at least once since the last Stop
  float time_ = 0;
};

}  // namespace engine
