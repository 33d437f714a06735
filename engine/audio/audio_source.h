#pragma once
// An audio source: plays its clip at its object. Nothing is heard headless; the source keeps its state,
// and its playing state follows real time: a clip played at time t is playing until t plus its length
// (a looping source until stopped).

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
  ZR5_TYPE(AudioSource, Component, "Engine.AudioSource")

 public:
  static void Describe(TypeBuilder<AudioSource>& t) {
    t.Field("loop", &AudioSource::loop).Method("Play", &AudioSource::Play).Method("Stop", &AudioSource::Stop);
  }

  // Replacing the clip stops the source.
  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }

  // Plays the clip from its start; nothing without a clip.
  void Play();
  void Stop();
  bool IsPlaying() const;
  // How many times Play started the clip.
  int PlayCount() const { return plays_; }

  bool loop = false;

 private:
  std::shared_ptr<AudioClip> clip_;
  bool playing_ = false;
  float startedAt_ = 0;
  int plays_ = 0;
};

}  // namespace engine
