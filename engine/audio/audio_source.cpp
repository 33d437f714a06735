/*
 * Keeps a playback position moving without producing sound. Play, Pause and Stop only change
 * flags, the delay and the position; OnUpdate then passes each frame's unscaled delta to Advance,
 * which uses up the delay before it moves the position. Enabling may start playback and disabling
 * stops it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  // Fields are bound directly to their members, while properties go through the setters and so
  // keep their clamping. isPlaying has a getter only.
  t.Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("bypassEffects", &AudioSource::bypassEffects)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("dopplerLevel", &AudioSource::dopplerLevel)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Property("volume", &AudioSource::GetVolume, &AudioSource::SetVolume)
      .Property("pitch", &AudioSource::GetPitch, &AudioSource::SetPitch)
      .Property("priority", &AudioSource::GetPriority, &AudioSource::SetPriority)
      .Property("spatialBlend", &AudioSource::GetSpatialBlend, &AudioSource::SetSpatialBlend)
      .Property("time", &AudioSource::GetTime, &AudioSource::SetTime)
      .Property("isPlaying", &AudioSource::IsPlaying)
      .Method("Play", &AudioSource::Play)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause)
      .Method("Stop", &AudioSource::Stop);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  // Stopping first resets the position, which belonged to the old clip. Setting the same clip
  // again returns above and leaves playback running.
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::Play(float delay) {
  if (!clip_) return;
  ++plays_;
  // A paused source still has playing_ set, so Play resumes it where it was.
  if (!playing_) time_ = std::min(time_, clip_->Length());
  playing_ = true;
  paused_ = false;
  delay_ = std::max(delay, 0.0f);
  playFrame_ = Time::FrameCount();
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // Makes OnUpdate skip this frame, whose delta covers time spent paused.
  playFrame_ = Time::FrameCount();
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  delay_ = 0.0f;
  time_ = 0.0f;
}

void AudioSource::SetTime(float seconds) {
  const float length = clip_ ? clip_->Length() : 0.0f;
  time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, length) : 0.0f;
}

void AudioSource::SetVolume(float volume) {
  // std::clamp would let NaN through, so non-finite values are replaced first; even infinity gives
  // 0, not 1.
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 1.0f;
}

void AudioSource::SetPriority(int priority) {
  priority_ = std::clamp(priority, 0, 256);
}

void AudioSource::SetSpatialBlend(float blend) {
  spatialBlend_ = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnUpdate() {
  if (!playing_ || paused_ || playFrame_ == Time::FrameCount()) return;
  Advance(Time::UnscaledDeltaTime());
}

void AudioSource::Advance(float seconds) {
  if (delay_ > 0.0f) {
    // Time beyond the delay still counts: with 0.5 s left, a 0.7 s step at pitch 2 moves the
    // position by 0.4 s.
    const float waited = std::min(delay_, seconds);
    delay_ -= waited;
    seconds -= waited;
    if (delay_ > 0.0f) return;
  }
  const float length = clip_ ? clip_->Length() : 0.0f;
  time_ += seconds * pitch_;
  if (time_ < length) return;
  // fmod copes with steps longer than the clip: position 4.5 in a 2 s clip becomes 0.5. The length
  // test keeps it from dividing by zero, so an empty clip stops even when looping.
  if (loop && length > 0.0f)
    time_ = std::fmod(time_, length);
  else
    Stop();
}

}  // namespace engine
