/*
 * Builds clips in two ways: Create allocates silent samples that GetData and SetData then copy in
 * and out, while the WAVE and Ogg readers work out only a length, channel count and rate. Decode
 * picks the reader from the first four bytes. Each route ends in the checking constructor, so bad
 * values from a caller or a file are refused in one place. For Ogg, vorbisfile pulls the bytes
 * through MemoryStream's callbacks, and VorbisFile releases the decoder's memory on return or
 * throw.
 */
#include "engine/audio/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include <vorbis/vorbisfile.h>

#include "engine/audio/detail/wave_layout.h"
#include "engine/log/error.h"

namespace engine {
namespace {

// The caller must have checked that four bytes exist at `at`. The array type takes four-letter
// literals only, whose terminator is not compared.
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
  for (std::size_t i = 0; i < 4; ++i)
    if (b[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
  return true;
}

// The stream vorbisfile reads: the entry's bytes in memory, seekable, so it finds the last page itself.
struct MemoryStream {
  std::span<const std::uint8_t> bytes;
  // Stays at or below bytes.size(): Read and Seek both keep to this, so the subtraction in Read
  // cannot wrap.
  std::size_t at = 0;

  // Follows fread: the result counts whole items, not bytes. With 10 bytes left, size 4 and count
  // 3, it copies 8 bytes and returns 2. A size of 0 returns early, as it would otherwise divide by
  // zero.
  static std::size_t Read(void* out, std::size_t size, std::size_t count, void* self) {
    auto* s = static_cast<MemoryStream*>(self);
    if (size == 0) return 0;
    const std::size_t n = std::min(count, (s->bytes.size() - s->at) / size);
    std::copy_n(s->bytes.data() + s->at, n * size, static_cast<std::uint8_t*>(out));
    s->at += n * size;
    return n;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(self);
    const auto size = static_cast<ogg_int64_t>(s->bytes.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
      base = static_cast<ogg_int64_t>(s->at);
    else if (whence == SEEK_END)
      base = size;
    else if (whence != SEEK_SET)
      return -1;
    // Compares the offset with the room on either side, so base + offset cannot overflow. With 100
    // bytes and a base of 40, offsets -40 to 60 pass. A refused seek leaves the position as it
    // was.
    if (offset < -base || offset > size - base) return -1;
    s->at = static_cast<std::size_t>(base + offset);
    return 0;
  }
  static long Tell(void* self) { return static_cast<long>(static_cast<MemoryStream*>(self)->at); }
};

// vorbisfile's handle, cleared on every path once opened.
struct VorbisFile {
  OggVorbis_File file{};
  // Set only after a successful open, so the destructor does not clear a handle that never opened.
  bool open = false;
  ~VorbisFile() {
    if (open) ov_clear(&file);
  }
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
  // The constructor must run first: it rejects channel counts below 1, which makes the division in
  // the next check valid.
  auto clip = std::make_shared<AudioClip>(std::move(name), samples, channels, frequency);
  // Dividing the limit avoids overflow in samples * channels. For stereo, up to 33,554,432 frames
  // pass.
  if (samples > kMaxSampleValues / channels)
    throw ArgumentError(fmt::format("an audio clip holds at most {} sample values", kMaxSampleValues));
  clip->data_.assign(static_cast<std::size_t>(samples * channels), 0.0f);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWave(std::span<const std::uint8_t> bytes, const std::string& what) {
  const audio_detail::WaveLayout layout = audio_detail::ReadWaveLayout(bytes, what);
  // Whole frames only: 10 data bytes with a block size of 4 make 2 frames. ReadWaveLayout has
  // already refused a block size of 0.
  return std::make_shared<AudioClip>(std::string(),
                                     static_cast<std::int64_t>(layout.dataSize / layout.blockAlign),
                                     layout.channels, layout.frequency);
}

bool AudioClip::GetData(std::span<float> out, std::int64_t offsetSamples) const {
  if (data_.empty() || offsetSamples < 0 || offsetSamples >= samples_) return false;
  // Frames become values here: frame 3 of a stereo clip starts at value 6. The offset check above
  // keeps `from` inside data_, so the subtraction below cannot wrap.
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
  // Tell reports the position as a long, which is 32 bits wide on some platforms, so each position
  // must fit one.
  if (bytes.size() > static_cast<std::size_t>(LONG_MAX)) throw fail("the stream is too large");
  // The reference decoder, made for streams from anywhere: it reads the headers of every logical stream and
  // finds each one's length from its last page, allocating in proportion to what the stream holds.
  MemoryStream stream{bytes};
  const ov_callbacks callbacks{&MemoryStream::Read, &MemoryStream::Seek, nullptr, &MemoryStream::Tell};
  // Declared after `stream` so that it is destroyed first, while the callbacks' data still exists.
  VorbisFile vorbis;
  if (const int error = ov_open_callbacks(&stream, &vorbis.file, nullptr, 0, callbacks); error != 0)
    throw fail(fmt::format("not a readable Vorbis stream (error {})", error));
  vorbis.open = true;
  const vorbis_info* info = ov_info(&vorbis.file, 0);
  // vorbisfile gives the rate as a long, so it is checked against INT_MAX before the cast to int
  // below.
  if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX)
    throw fail("the stream's channels or rate are out of range");
  // The length is what the pages' sample positions give; a stream whose last page cannot be found has none.
  const ogg_int64_t samples = ov_pcm_total(&vorbis.file, -1);
  // vorbisfile reports failure as a negative count. A count of 0 is accepted and gives an empty
  // clip.
  if (samples < 0) throw fail("the stream has no last page");
  return std::make_shared<AudioClip>(std::string(), static_cast<std::int64_t>(samples), info->channels,
                                     static_cast<int>(info->rate));
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, const std::string& what) {
  // Bytes of neither kind go to FromWave, so their error says they are not a RIFF WAVE file.
  if (bytes.size() >= 4 && Tag(bytes, 0, "OggS")) return FromOgg(bytes, what);
  return FromWave(bytes, what);
}

}  // namespace engine
