#pragma once
// zstd frames for the update tests: ordinary ones from the library, and hand-made RLE frames whose header
// can state any size, so a test can claim gigabytes with a few bytes.

#include <zstd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zr5::test {

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// One frame that states its size (and carries a checksum).
inline std::string ZstdCompress(std::string_view content, int level = 3) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  std::string frame(ZSTD_compressBound(content.size()), '\0');
  const std::size_t n = ZSTD_compress2(cctx, frame.data(), frame.size(), content.data(), content.size());
  ZSTD_freeCCtx(cctx);
  if (ZSTD_isError(n)) throw std::runtime_error(ZSTD_getErrorName(n));
  frame.resize(n);
  return frame;
}

// One frame that does not state its size.
inline std::string ZstdCompressUnsized(std::string_view content) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
  std::string frame(ZSTD_compressBound(content.size()), '\0');
  const std::size_t n = ZSTD_compress2(cctx, frame.data(), frame.size(), content.data(), content.size());
  ZSTD_freeCCtx(cctx);
  if (ZSTD_isError(n)) throw std::runtime_error(ZSTD_getErrorName(n));
  frame.resize(n);
  return frame;
}

// A frame of RLE blocks of `byte`: `blocks` blocks of `blockSize` bytes (at most 131072), stating
// `statedSize` in an 8-byte content-size field.
inline std::string RleFrame(std::uint64_t statedSize, std::uint32_t blocks, std::uint32_t blockSize,
                            char byte = 'z') {
  std::string frame;
  auto put = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) frame.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(ZSTD_MAGICNUMBER, 4);
  frame.push_back(static_cast<char>(0xE0));  // 8-byte content size, single segment, no checksum
  put(statedSize, 8);
  for (std::uint32_t i = 0; i < blocks; ++i) {
    const std::uint32_t last = i + 1 == blocks ? 1 : 0;
    put(last | (1u << 1) | (blockSize << 3), 3);
    frame.push_back(byte);
  }
  return frame;
}

// The same with a window of 2^`windowLog` bytes instead of one segment, so the decoder needs only that
// window whatever the stated size.
inline std::string RleFrameWindowed(std::uint64_t statedSize, std::uint32_t blocks, std::uint32_t blockSize,
                                    int windowLog, char byte = 'z') {
  std::string frame = RleFrame(statedSize, blocks, blockSize, byte);
  frame[4] = static_cast<char>(0xC0);  // 8-byte content size, a window descriptor follows
  frame.insert(frame.begin() + 5, static_cast<char>((windowLog - 10) << 3));
  return frame;
}

}  // namespace zr5::test
