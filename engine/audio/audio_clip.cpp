#include "engine/audio/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/detail/wave_layout.h"
#include "engine/log/error.h"

namespace engine {
namespace {

bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
  for (std::size_t i = 0; i < 4; ++i)
    if (b[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
  return true;
}

// All of a stream's decoder memory comes from one buffer of this size, so a stream whose headers ask for
// more fails instead of allocating what they say; ordinary streams need well under 200 KiB.
constexpr int kVorbisMemory = 2 << 20;

// stb_vorbis's handle, closed on every path.
struct VorbisCloser {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

}  // namespace

AudioClip::AudioClip(std::string name, std::int64_t samples, int channels, int frequency)
    : samples_(samples), channels_(channels), frequency_(frequency) {
  if (samples < 0 || channels < 1 || frequency < 1)
    throw ArgumentError(
        fmt::format("an audio clip needs samples >= 0, channels and frequency >= 1 (got {}, {}, {})", samples,
                    channels, frequency));
  SetName(std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::int64_t samples, int channels,
                                             int frequency) {
  auto clip = std::make_shared<AudioClip>(std::move(name), samples, channels, frequency);
  if (samples > kMaxSampleValues / channels)
    throw ArgumentError(fmt::format("an audio clip holds at most {} sample values", kMaxSampleValues));
  clip->data_.assign(static_cast<std::size_t>(samples * channels), 0.0f);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWave(std::span<const std::uint8_t> bytes, const std::string& what) {
  const audio_detail::WaveLayout layout = audio_detail::ReadWaveLayout(bytes, what);
  return std::make_shared<AudioClip>(std::string(),
                                     static_cast<std::int64_t>(layout.dataSize / layout.blockAlign),
                                     layout.channels, layout.frequency);
}

bool AudioClip::GetData(std::span<float> out, std::int64_t offsetSamples) const {
  if (data_.empty() || offsetSamples < 0 || offsetSamples >= samples_) return false;
  const std::size_t from = static_cast<std::size_t>(offsetSamples * channels_);
  const std::size_t n = std::min(out.size(), data_.size() - from);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(from), n, out.begin());
  return true;
}

bool AudioClip::SetData(std::span<const float> values, std::int64_t offsetSamples) {
  if (data_.empty() || offsetSamples < 0 || offsetSamples >= samples_) return false;
  const std::size_t from = static_cast<std::size_t>(offsetSamples * channels_);
  const std::size_t n = std::min(values.size(), data_.size() - from);
  std::copy_n(values.begin(), n, data_.begin() + static_cast<std::ptrdiff_t>(from));
  return true;
}

std::shared_ptr<AudioClip> AudioClip::FromOgg(std::span<const std::uint8_t> bytes, const std::string& what) {
  auto fail = [&](std::string_view why) { return FormatError(fmt::format("{}: {}", what, why)); };
  if (bytes.size() < 4 || !Tag(bytes, 0, "OggS")) throw fail("not an Ogg stream");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw fail("the stream is too large");
  auto memory = std::make_unique_for_overwrite<char[]>(kVorbisMemory);
  const stb_vorbis_alloc alloc{memory.get(), kVorbisMemory};
  int error = 0;
  std::unique_ptr<stb_vorbis, VorbisCloser> vorbis(
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, &alloc));
  if (!vorbis) throw fail(fmt::format("not a readable Vorbis stream (error {})", error));
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  const unsigned samples = stb_vorbis_stream_length_in_samples(vorbis.get());
  // The length is the last page's sample position; a stream cut before any complete page has none.
  if (samples == 0xFFFFFFFFu || stb_vorbis_get_error(vorbis.get()) == VORBIS_cant_find_last_page)
    throw fail("the stream has no last page");
  if (info.channels < 1 || info.sample_rate < 1 || info.sample_rate > 0x7FFFFFFFu)
    throw fail("the stream's channels or rate are out of range");
  return std::make_shared<AudioClip>(std::string(), static_cast<std::int64_t>(samples), info.channels,
                                     static_cast<int>(info.sample_rate));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, const std::string& what) {
  if (bytes.size() >= 4 && Tag(bytes, 0, "OggS")) return FromOgg(bytes, what);
  return FromWave(bytes, what);
}

}  // namespace engine
