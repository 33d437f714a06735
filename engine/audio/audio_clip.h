#pragma once
// Audio clips. No sound is played here: a clip is its length, channel count and sample rate. A clip read
// from a bundle (a RIFF WAVE file's header or a decoded Ogg Vorbis stream) keeps only those; a clip made
// with samples (Create, a recording, a 16-bit PCM file read by wav.h) keeps its float samples, interleaved
// by channel, for reading and writing.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/asset/asset.h"

namespace engine {

class AudioClip : public Asset {
  ZR5_TYPE(AudioClip, Asset, "Engine.AudioClip")

 public:
  // The most sample values (frames times channels) a clip with samples holds: 64 Mi, 256 MiB of floats.
  static constexpr std::int64_t kMaxSampleValues = std::int64_t{64} << 20;

  AudioClip() = default;
  // A clip of `samples` sample frames per channel at `frequency` Hz, without samples. ArgumentError for a
  // negative sample count or a channel count or frequency below 1.
  AudioClip(std::string name, std::int64_t samples, int channels, int frequency);

  // A silent clip that keeps its samples: `samples` frames of `channels` values, all 0. ArgumentError as
  // the constructor, and for more than kMaxSampleValues values.
  static std::shared_ptr<AudioClip> Create(std::string name, std::int64_t samples, int channels,
                                           int frequency);

  // Reads a RIFF WAVE file (PCM or IEEE float, any sample size): the format chunk's channels and rate and
  // the data chunk's length; the samples are not kept. FormatError naming `what` when the bytes are no
  // such file.
  static std::shared_ptr<AudioClip> FromWave(std::span<const std::uint8_t> bytes, const std::string& what);
  // Reads an Ogg Vorbis stream with the reference decoder (vorbisfile over the bytes in memory): its
  // channels and rate from the headers and its length from the pages' sample positions, as far as its
  // packets hold samples. FormatError naming `what` when the bytes are no such stream.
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

  // Whether the clip keeps its samples.
  bool HasData() const { return !data_.empty() || samples_ == 0; }
  // Copies the interleaved values from frame `offsetSamples` on into `out` (as many as fit, up to the
  // clip's end). False, copying nothing, for a clip without samples or an offset outside the clip.
  bool GetData(std::span<float> out, std::int64_t offsetSamples) const;
  // Writes interleaved values from frame `offsetSamples` on (as many as fit). False, writing nothing, as
  // GetData.
  bool SetData(std::span<const float> values, std::int64_t offsetSamples);
  // Every interleaved value; empty for a clip without samples.
  std::span<const float> Data() const { return data_; }

 private:
  std::int64_t samples_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
  std::vector<float> data_;
};

}  // namespace engine
