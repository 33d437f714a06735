#pragma once
// Audio clips. No sound is played here: a clip is its length, channel count and sample rate, read from a
// RIFF WAVE file's header or decoded from an Ogg Vorbis stream; the samples themselves are not kept.

#include <cstdint>
#include <span>
#include <string>

#include "engine/asset/asset.h"

namespace engine {

class AudioClip : public Asset {
  ZR5_TYPE(AudioClip, Asset, "Engine.AudioClip")

 public:
  AudioClip() = default;
  // A clip of `samples` sample frames per channel at `frequency` Hz. ArgumentError for a negative sample
  // count or a channel count or frequency below 1.
  AudioClip(std::string name, std::int64_t samples, int channels, int frequency);

  // Reads a RIFF WAVE file (PCM or IEEE float, any sample size): the format chunk's channels and rate and
  // the data chunk's length. FormatError naming `what` when the bytes are no such file.
  static std::shared_ptr<AudioClip> FromWave(std::span<const std::uint8_t> bytes, const std::string& what);
  // Reads an Ogg Vorbis stream: its channels and rate from the headers and its length from the last
  // page's sample position. FormatError naming `what` when the bytes are no such stream.
  static std::shared_ptr<AudioClip> FromOgg(std::span<const std::uint8_t> bytes, const std::string& what);
  // FromOgg for bytes that begin with an Ogg page ("OggS"), else FromWave.
  static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, const std::string& what);

  // Seconds: samples / frequency; 0 for an empty clip.
  float Length() const {
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.0f;
  }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Sample frames per channel.
  std::int64_t Samples() const { return samples_; }

 private:
  std::int64_t samples_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
};

}  // namespace engine
