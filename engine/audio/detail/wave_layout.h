#pragma once
// The chunk layout of a RIFF WAVE file, read once for the two readers of the library: the asset decoder,
// which keeps only a clip's length, and the 16-bit PCM reader of recordings, which keeps the samples.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine::audio_detail {

struct WaveLayout {
  int formatTag = 0;  // 1 PCM, 3 IEEE float, 0xFFFE extensible
  int channels = 0;
  int frequency = 0;
  int blockAlign = 0;
  int bitsPerSample = 0;
  // The data chunk's bytes that are there (a chunk cut short counts what is there).
  std::size_t dataOffset = 0;
  std::size_t dataSize = 0;
};

// FormatError naming `what` when the bytes are no RIFF WAVE file with a valid format chunk (channels,
// rate and block size above 0) and a data chunk.
WaveLayout ReadWaveLayout(std::span<const std::uint8_t> bytes, const std::string& what);

}  // namespace engine::audio_detail
