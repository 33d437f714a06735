#pragma once
// Audio sources: a clip and how it would be played. Nothing is heard headless, so a source is the state
// that playback would follow: the playing position moves with each frame's real (unscaled) delta times the
// pitch, a clip that is not looped ends on time (the source stops and goes back to the start), a looped one
// wraps around. A delayed play counts as playing while it waits.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

// How the volume falls off with the distance from the listener.
enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

class AudioSource : public Component {
  ZR5_TYPE(AudioSource, Component, "Engine.AudioSource")

 public:
  static void Describe(TypeBuilder<AudioSource>& t);

  // The clip; none by default. Setting another clip stops the source.
  const std::shared_ptr<AudioClip>& GetClip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);

  // Plays the clip from the current position (from the start after a stop or the clip's end), after
  // `delay` seconds of real time (negative counts as 0). Playing again while playing restarts the delay
  // and keeps the position. Nothing without a clip.
  void Play(float delay = 0.0f);
  // Keeps the position; UnPause goes on from there.
  void Pause();
  void UnPause();
  // Stops and goes back to the start.
  void Stop();
  // Playing or waiting out its delay, and not paused.
  bool IsPlaying() const { return playing_ && !paused_; }
  bool IsPaused() const { return playing_ && paused_; }
  // How many times Play was called with a clip.
  int PlayCount() const { return plays_; }

  // The position in seconds, within [0, the clip's length]; 0 without a clip.
  float GetTime() const { return time_; }
  void SetTime(float seconds);

  // 0 to 1 (values outside are clamped); default 1.
  float GetVolume() const { return volume_; }
  void SetVolume(float volume);
  // The playback speed, 0 to 3 (clamped); default 1.
  float GetPitch() const { return pitch_; }
  void SetPitch(float pitch);
  // 0 (most important) to 256; default 128.
  int GetPriority() const { return priority_; }
  void SetPriority(int priority);
  // 0 (flat, as heard everywhere) to 1 (fully placed in the scene); default 0.
  float GetSpatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);

  bool loop = false;
  // Plays each time the source is enabled on an active object; default true.
  bool playOnAwake = true;
  bool mute = false;
  bool bypassEffects = false;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  float dopplerLevel = 1.0f;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

 protected:
  void OnEnable() override;
  // A disabled source stops, as it would be silenced.
  void OnDisable() override;
  void OnUpdate() override;

 private:
  // Moves the position by `seconds` of real time.
  void Advance(float seconds);

  std::shared_ptr<AudioClip> clip_;
  float time_ = 0.0f;
  float delay_ = 0.0f;  // real seconds left before the clip starts moving
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  int priority_ = 128;
  float spatialBlend_ = 0.0f;
  int playFrame_ = -1;  // the frame Play was called in: its update does not move the position yet
  bool playing_ = false;
  bool paused_ = false;
  int plays_ = 0;
};

}  // namespace engine
