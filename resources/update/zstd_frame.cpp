#include "resources/update/zstd_frame.h"

#include <fmt/format.h>
#include <zstd.h>

#include <algorithm>
#include <new>

#include "engine/log/error.h"

namespace Brimwick {
namespace {

// A block yields at most this many bytes and takes at least four bytes of input (an RLE block), so
// a frame can never hold more than this per four input bytes.
constexpr std::uint64_t kBlockSizeMax = 131072;

}  // namespace

std::vector<std::uint8_t> ZstdFrame::Decompress(std::span<const std::uint8_t> frame, std::uint64_t limit) {
  limit = std::min(limit, MaxContentSize);
  if (frame.size() < 4 ||
      (frame[0] | frame[1] << 8 | frame[2] << 16 | std::uint32_t{frame[3]} << 24) != ZSTD_MAGICNUMBER) {
    throw engine::FormatError("Not a zstd frame");
  }
  const unsigned long long stated = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (stated == ZSTD_CONTENTSIZE_ERROR) throw engine::FormatError("Broken zstd frame header");
  if (stated == ZSTD_CONTENTSIZE_UNKNOWN) {
    throw engine::FormatError("The zstd frame does not state its decompressed size");
  }
  if (stated > limit) {
    throw engine::FormatError(
        fmt::format("The zstd frame states {} bytes, more than the limit of {} bytes", stated, limit));
  }
  const std::size_t frameSize = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
  if (ZSTD_isError(frameSize)) {
    throw engine::FormatError(fmt::format("Broken zstd frame: {}", ZSTD_getErrorName(frameSize)));
  }
  if (frameSize != frame.size()) {
    throw engine::FormatError(
        fmt::format("{} bytes follow the zstd frame of {} bytes", frame.size() - frameSize, frameSize));
  }
  const std::uint64_t yieldable = (frame.size() / 4 + 1) * kBlockSizeMax;
  if (stated > yieldable) {
    throw engine::FormatError(fmt::format("The zstd frame of {} bytes states {} bytes, more than it can hold",
                                          frame.size(), stated));
  }
  std::vector<std::uint8_t> content;
  try {
    content.resize(static_cast<std::size_t>(stated));
  } catch (const std::bad_alloc&) {
    throw engine::Error(fmt::format("Out of memory for the {} bytes of a zstd frame", stated));
  }
  const std::size_t produced = ZSTD_decompress(content.data(), content.size(), frame.data(), frame.size());
  if (ZSTD_isError(produced)) {
    throw engine::FormatError(fmt::format("Broken zstd frame: {}", ZSTD_getErrorName(produced)));
  }
  if (produced != stated) {
    throw engine::FormatError(
        fmt::format("The zstd frame yields {} bytes instead of the stated {}", produced, stated));
  }
  return content;
}

}  // namespace Brimwick
