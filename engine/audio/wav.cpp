/*
 * Converts between float clips and 16-bit PCM bytes. Encode writes a fixed header and then each
 * sample; Decode lets ReadWaveLayout find the chunks, so it also accepts files with other chunks
 * around the data.
 */
#include "engine/audio/wav.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/detail/wave_layout.h"
#include "engine/log/error.h"

namespace engine {
namespace {

// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
constexpr std::size_t kHeaderBytes = 44;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<std::uint8_t> Wav::Encode(const AudioClip& clip) {
  // An empty clip passes, as HasData is true for it, and gives a bare header.
  if (!clip.HasData()) throw ArgumentError(fmt::format("the clip {} keeps no samples to write", clip.Name()));
  const std::span<const float> values = clip.Data();
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(values.size()) * 2;
  if (dataBytes > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes)
    throw ArgumentError(fmt::format("the clip {} is too long for a WAVE file", clip.Name()));
  const auto channels = static_cast<std::uint16_t>(clip.Channels());
  const auto rate = static_cast<std::uint32_t>(clip.Frequency());

  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + static_cast<std::size_t>(dataBytes));
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 200 data bytes give 236.
  Put32(out, static_cast<std::uint32_t>(kHeaderBytes - 8 + dataBytes));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, static_cast<std::uint32_t>(dataBytes));
  for (float v : values) {
    // NaN is replaced first because clamp would pass it on to lround, which has no defined result
    // for it.
    const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    // 0.5 becomes 16383.5 and rounds to 16384, which Decode turns back into 0.5. Full scale 1.0 is
    // stored as 32767 and comes back just below 1.
    const auto sample = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    Put16(out, static_cast<std::uint16_t>(sample));
  }
  return out;
}

std::shared_ptr<AudioClip> Wav::Decode(std::span<const std::uint8_t> bytes, std::string name,
                                       const std::string& what) {
  const audio_detail::WaveLayout layout = audio_detail::ReadWaveLayout(bytes, what);
  // The block size must match too: the loop below steps two bytes per value and relies on it to
  // stay inside the data.
  if (layout.formatTag != 1 || layout.bitsPerSample != 16 || layout.blockAlign != layout.channels * 2)
    throw FormatError(fmt::format("{}: not 16-bit PCM", what));
  // Rounds down to whole frames: 10 bytes of stereo give 2 frames and leave 2 bytes unread.
  const std::int64_t frames = static_cast<std::int64_t>(layout.dataSize / layout.blockAlign);
  // Create throws ArgumentError above the sample limit, before the second buffer is allocated.
  auto clip = AudioClip::Create(std::move(name), frames, layout.channels, layout.frequency);
  std::vector<float> values(static_cast<std::size_t>(frames * layout.channels));
  const std::uint8_t* p = bytes.data() + layout.dataOffset;
  for (std::size_t i = 0; i < values.size(); ++i, p += 2) {
    // Going through uint16_t and then int16_t restores the sign: bytes FF FF become -1.
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    values[i] = static_cast<float>(sample) / 32768.0f;
  }
  if (!values.empty()) clip->SetData(values, 0);
  return clip;
}

}  // namespace engine
