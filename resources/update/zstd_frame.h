#pragma once
// One-shot unwrapping of a single zstd frame that states its decompressed size: the packaged ".bin"
// archives, compressed ".ab" downloads and background pack files all come as such frames. The stated size
// is checked before anything is allocated, since it comes from outside.

#include <cstdint>
#include <span>
#include <vector>

namespace Brimwick {

class ZstdFrame {
 public:
  ZstdFrame() = delete;

  // The largest decompressed size the format allows.
  static constexpr std::uint64_t MaxContentSize = 2147483647;

  // The decompressed bytes of `frame`, which must be exactly one zstd frame. Refused with
  // engine::FormatError: no frame (or a skippable one), a frame without a stated size, a stated size above
  // `limit` (never above MaxContentSize) or above what the input could ever yield, bytes after the
  // frame, and a frame that does not decompress to exactly the stated size. A failed allocation of the
  // stated size throws engine::Error. Safe on any thread.
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> frame,
                                              std::uint64_t limit = MaxContentSize);
};

}  // namespace Brimwick
