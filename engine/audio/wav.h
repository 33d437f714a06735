#pragma once
// 16-bit PCM RIFF WAVE files of clips with samples: the format recordings are saved in.
//
//   std::vector<std::uint8_t> bytes = engine::Wav::Encode(*clip);    // "RIFF", "fmt " (PCM, 16 bits), "data"
//   std::shared_ptr<engine::AudioClip> back = engine::Wav::Decode(bytes, "name", "record.wav");

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class Wav {
 public:
  Wav() = delete;

  // The clip's samples as a 44-byte header and 16-bit little-endian values: each float clamped to
  // [-1, 1] and scaled by 32767, rounded to the nearest. ArgumentError for a clip without samples or one
  // whose data would not fit a RIFF file's 32-bit sizes.
  static std::vector<std::uint8_t> Encode(const AudioClip& clip);

  // A clip named `name` holding the file's samples, each value divided by 32768. FormatError naming
  // `what` for bytes that are no RIFF WAVE file, or one that is not 16-bit PCM; a data chunk cut short
  // keeps the whole frames that are there.
  static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name,
                                           const std::string& what);
};

}  // namespace engine
