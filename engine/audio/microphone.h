#pragma once
// Microphone capture. Headless there is no device to hear: the device names are injected, and what a
// recording hears is fed by the caller (tests, tools) as samples, which land in the recording clip at the
// current position. One recording at a time, from one device; mono, as the phone's microphone gives.
// Main thread only.
//
//   engine::Microphone::SetDevices({"Built-in"});
//   auto clip = engine::Microphone::Start("", false, 30, 14100);   // "" is the default (first) device
//   engine::Microphone::Feed(samples);                              // 14,100 values per second heard
//   engine::Microphone::GetPosition("");                            // frames recorded so far

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class Microphone {
 public:
  Microphone() = delete;

  // The channel count of every recording.
  static constexpr int kChannels = 1;

  // The device names; none until set (a device without a microphone).
  static const std::vector<std::string>& Devices();
  static void SetDevices(std::vector<std::string> names);

  // Starts recording from `device` ("" or a listed name) into a new silent clip named "Microphone" of
  // `lengthSec` seconds at `frequency` Hz, ending one that runs. None, recording nothing, without such a
  // device or for a length or frequency below 1.
  static std::shared_ptr<AudioClip> Start(std::string_view device, bool loop, int lengthSec, int frequency);
  // Ends the recording; the clip keeps what it holds.
  static void End(std::string_view device);
  static bool IsRecording(std::string_view device);
  // Frames written into the recording clip so far (the write position; a looping recording wraps to 0).
  // A recording that ended because its clip is full keeps its position until End or the next Start;
  // otherwise 0 when not recording.
  static std::int64_t GetPosition(std::string_view device);

  // What the device hears next: written at the position. A recording that is not looping ends when its
  // clip is full (the rest is dropped); a looping one wraps. Dropped when not recording.
  static void Feed(std::span<const float> samples);

  // No devices, no recording.
  static void Reset();
};

}  // namespace engine
