#include "engine/audio/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/log/error.h"

namespace engine {
namespace {

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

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

std::shared_ptr<AudioClip> AudioClip::FromWave(std::span<const std::uint8_t> bytes, const std::string& what) {
  auto fail = [&](std::string_view why) { return FormatError(fmt::format("{}: {}", what, why)); };
  if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE"))
    throw fail("not a RIFF WAVE file");
  int channels = 0, frequency = 0, blockAlign = 0;
  std::int64_t dataSize = -1;
  // Chunks: 4-byte tag, 4-byte size, the data padded to an even length. Sizes are checked against the
  // bytes that are there; a data chunk cut short counts what is there.
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint64_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = bytes.size() - body;
    if (Tag(bytes, at, "fmt ")) {
      if (size < 16 || available < 16) throw fail("the format chunk is too short");
      channels = U16(bytes, body + 2);
      frequency = static_cast<int>(std::min<std::uint32_t>(U32(bytes, body + 4), 0x7FFFFFFF));
      blockAlign = U16(bytes, body + 12);
    } else if (Tag(bytes, at, "data")) {
      dataSize = static_cast<std::int64_t>(std::min<std::uint64_t>(size, available));
    }
    if (size > available) break;
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  if (channels < 1 || frequency < 1 || blockAlign < 1) throw fail("no valid format chunk");
  if (dataSize < 0) throw fail("no data chunk");
  return std::make_shared<AudioClip>(std::string(), dataSize / blockAlign, channels, frequency);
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
