#pragma once
// Test helpers: small encoded images and sound files made in memory.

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
