#pragma once
// Test helpers: small encoded images and sound files made in memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace zr5::test {

// A PNG of width x height pixels with `channels` (1 to 4) bytes each; pixel (x, y) from the top has every
// byte set to value(x, y, channel).
template <typename F>
std::vector<std::uint8_t> MakePng(int width, int height, int channels, F value) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * channels));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        pixels[static_cast<std::size_t>((y * width + x) * channels + c)] =
            static_cast<std::uint8_t>(value(x, y, c));
  std::vector<std::uint8_t> out;
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    static_cast<std::vector<std::uint8_t>*>(context)->insert(
        static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels))
    throw std::runtime_error("stbi_write_png_to_func failed");
  return out;
}

inline std::vector<std::uint8_t> MakePng(int width, int height, int channels = 4) {
  return MakePng(width, height, channels, [](int x, int y, int c) { return (x * 16 + y * 4 + c) & 0xFF; });
}

// A PNG of the kinds stb_image_write does not make: `rows` holds the image's scanlines from the top, each
// of `rowBytes` bytes, in the PNG's own layout for `bitDepth` and `colorType` (3: palette indexes into
// `palette`, red, green, blue per entry; 16-bit samples big-endian).
inline std::vector<std::uint8_t> MakeRawPng(int width, int height, int bitDepth, int colorType,
                                            const std::vector<std::uint8_t>& rows, std::size_t rowBytes,
                                            const std::vector<std::uint8_t>& palette = {}) {
  auto crc = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, crc(body.data(), body.size()));
  };
  std::vector<std::uint8_t> header;
  be32(header, static_cast<std::uint32_t>(width));
  be32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(),
                {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colorType), 0, 0, 0});
  chunk("IHDR", header);
  if (!palette.empty()) chunk("PLTE", palette);
  std::vector<std::uint8_t> filtered;
  for (int y = 0; y < height; ++y) {
    filtered.push_back(0);  // no filter
    const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes);
    filtered.insert(filtered.end(), begin, begin + static_cast<std::ptrdiff_t>(rowBytes));
  }
  // zlib data of stored (uncompressed) deflate blocks.
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(filtered.size() - at, 65535);
    zlib.push_back(at + n == filtered.size() ? 1 : 0);
    zlib.insert(zlib.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                             static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    zlib.insert(zlib.end(), filtered.begin() + static_cast<std::ptrdiff_t>(at),
                filtered.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < filtered.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : filtered) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  be32(zlib, (b << 16) | a);
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return out;
}

inline std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A RIFF WAVE file of 16-bit PCM with `frames` sample frames of silence.
inline std::vector<std::uint8_t> MakeWave(int channels, int rate, int frames) {
  const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  tag("data");
  u32(data);
  out.resize(out.size() + data, 0);
  return out;
}

}  // namespace zr5::test
