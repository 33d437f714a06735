#include "engine/audio/audio_source.h"

#include "engine/core/time.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  playing_ = false;
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  if (!clip_) return;
  playing_ = true;
  startedAt_ = Time::RealtimeSinceStartup();
  ++plays_;
}

void AudioSource::Stop() {
  playing_ = false;
}

bool AudioSource::IsPlaying() const {
  if (!playing_ || !clip_) return false;
  return loop || Time::RealtimeSinceStartup() - startedAt_ < clip_->Length();
}

}  // namespace engine
