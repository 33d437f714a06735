#include "engine/audio/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/audio/detail/wave_layout.h"
#include "engine/log/error.h"

namespace engine {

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

}  // namespace engine
