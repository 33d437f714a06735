/*
 * Walks the chunks of a WAVE file and notes the format fields and where the data lies, without
 * copying samples. Both fields and data are checked only after the walk, so the two chunks may
 * come in either order.
 */
#include "engine/audio/detail/wave_layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "engine/log/error.h"

namespace engine::audio_detail {
namespace {

// Little-endian: 44 AC 00 00 (hex) reads as 44100. The caller makes sure that four bytes are
// there.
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

}  // namespace

WaveLayout ReadWaveLayout(std::span<const std::uint8_t> bytes, const std::string& what) {
  auto fail = [&](std::string_view why) { return FormatError(fmt::format("{}: {}", what, why)); };
  if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE"))
    throw fail("not a RIFF WAVE file");
  WaveLayout layout;
  bool haveData = false;
  // Chunks: 4-byte tag, 4-byte size, the data padded to an even length. Sizes are checked against the
  // bytes that are there.
  std::size_t at = 12;
  // A tail shorter than a chunk header ends the walk, as does a position one past the end after
  // padding.
  while (at + 8 <= bytes.size()) {
    const std::uint64_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = bytes.size() - body;
    if (Tag(bytes, at, "fmt ")) {
      if (size < 16 || available < 16) throw fail("the format chunk is too short");
      layout.formatTag = U16(bytes, body);
      layout.channels = U16(bytes, body + 2);
      // Capped so that a huge rate does not turn negative as an int.
      layout.frequency = static_cast<int>(std::min<std::uint32_t>(U32(bytes, body + 4), 0x7FFFFFFF));
      layout.blockAlign = U16(bytes, body + 12);
      layout.bitsPerSample = U16(bytes, body + 14);
    } else if (Tag(bytes, at, "data") && !haveData) {
      haveData = true;
      layout.dataOffset = body;
      layout.dataSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, available));
    }
    // A chunk that claims more than is left must be the last; what was read so far still counts.
    if (size > available) break;
    // An odd size skips a padding byte: size 5 moves on by 6.
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  // Fields left at 0 also reveal a missing format chunk. Callers divide by blockAlign, so it must
  // not be 0.
  if (layout.channels < 1 || layout.frequency < 1 || layout.blockAlign < 1)
    throw fail("no valid format chunk");
  if (!haveData) throw fail("no data chunk");
  return layout;
}

}  // namespace engine::audio_detail
