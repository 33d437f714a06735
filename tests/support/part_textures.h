#pragma once
// Test helpers for the character part texture files: images whose pixels encode their own coordinates, the
// file layout (two length-prefixed encoded images), a data folder of their own, and an independent reading
// of a file's images as the part slots hold them (rows from the bottom, blue, green, red).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/device.h"
#include "engine/render/image_file.h"
#include "support/files.h"
#include "support/temp_package.h"

#include <stb_image.h>

namespace zr5::test {

using Bytes = std::vector<std::uint8_t>;

// RGB pixels, top row first, of an S x S image whose pixel (x, y) from the top is
// red = x & 255, green = y & 255, blue = bit 8 of x, bit 8 of y << 1, `tag` << 2.
inline Bytes CoordinatePixels(int size, int tag) {
  Bytes pixels;
  pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels.insert(pixels.end(),
                    {static_cast<std::uint8_t>(x & 255), static_cast<std::uint8_t>(y & 255),
                     static_cast<std::uint8_t>(((x >> 8) & 1) | (((y >> 8) & 1) << 1) | (tag << 2))});
  return pixels;
}

struct Coordinate {
  int x, y, tag;
};
// The coordinates an RGB pixel of CoordinatePixels encodes.
inline Coordinate DecodeCoordinate(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {r | ((b & 1) << 8), g | (((b >> 1) & 1) << 8), b >> 2};
}

inline Bytes CoordinatePng(int width, int height, int tag) {
  Bytes pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.insert(pixels.end(),
                    {static_cast<std::uint8_t>(x & 255), static_cast<std::uint8_t>(y & 255),
                     static_cast<std::uint8_t>(((x >> 8) & 1) | (((y >> 8) & 1) << 1) | (tag << 2))});
  return engine::EncodePng(width, height, 3, pixels);
}
inline Bytes CoordinateJpeg(int size, int tag) {
  return engine::EncodeJpeg(size, size, 3, CoordinatePixels(size, tag), 90);
}

// A part texture file: each image's byte count (32-bit little-endian) before its bytes.
inline Bytes PartFile(const Bytes& first, const Bytes& second) {
  Bytes file;
  auto length = [&file](std::uint32_t n) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  };
  length(static_cast<std::uint32_t>(first.size()));
  file.insert(file.end(), first.begin(), first.end());
  length(static_cast<std::uint32_t>(second.size()));
  file.insert(file.end(), second.begin(), second.end());
  return file;
}
// Slot 0 a PNG of coordinates with `tag`, slot 1 a JPEG of coordinates with `tag` + 1.
inline Bytes CoordinatePartFile(int size, int tag) {
  return PartFile(CoordinatePng(size, size, tag), CoordinateJpeg(size, tag + 1));
}

// A decoding of the image as the slots hold it: rows from the bottom, blue, green, red.
inline Bytes SlotReading(const Bytes& encoded) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &w, &h, &n, 3);
  if (!data) throw std::runtime_error("the test image does not decode");
  Bytes out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const stbi_uc* p =
          data +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
      out.insert(out.end(), {p[2], p[1], p[0]});
    }
  stbi_image_free(data);
  return out;
}

// A data folder of the test's own: the device's persistent data path points into a temporary folder, so
// the data folder is <temp>/zr5/ and the part files live in its combinedtextures/ folder.
class PartTextureFolder {
 public:
  PartTextureFolder() { engine::Device::Facts().persistentDataPath = temp_.Path().string(); }
  std::filesystem::path Folder() const { return temp_.Path() / "zr5" / "combinedtextures"; }
  // Writes combinedtextures/<fileName> (the name as given, ".bytes" included).
  std::filesystem::path Write(const std::string& fileName, const Bytes& bytes) const {
    const std::filesystem::path path = Folder() / fileName;
    WriteFile(path, bytes);
    return path;
  }

 private:
  TempFolder temp_;
};

}  // namespace zr5::test
