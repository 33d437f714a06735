#pragma once
// Textures: the common base that materials refer to by property name, and 2D textures that keep their
// pixels. Images are decoded with libpng and libjpeg-turbo under limits (PNG, JPEG); the engine keeps
// state, not GPU resources, so a texture is its size, its format and, for uncompressed formats, its pixel
// bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/math/color.h"

namespace engine {

class Texture : public Asset {
  ZR5_TYPE(Texture, Asset, "Engine.Texture")

 public:
  Texture() = default;
  Texture(int width, int height) : width_(width), height_(height) {}

  // Size in pixels; 0 by 0 by default.
  int Width() const { return width_; }
  int Height() const { return height_; }

 protected:
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  int width_ = 0;
  int height_ = 0;
};

// Pixel layouts. The uncompressed ones keep their pixels; compressed formats are state only.
//
// Row order, decided here once: a texture keeps, reads and writes its pixels with row 0 the image's top
// row, as image files store them and the decoders give them (Pixels, GetPixel, SetPixel, GetPixels,
// SetPixels, the v of GetPixelBilinear). Raw texture data alone counts rows from the bottom (row 0 the
// image's bottom row), as the platform's raw pixel access and the baking library's byte buffers do:
// LoadRawTextureData and GetRawTextureData turn the rows, and nothing else does.
enum class TextureFormat {
  Alpha8 = 1,    // 1 byte: alpha
  RGB24 = 3,     // 3 bytes: red, green, blue
  RGBA32 = 4,    // 4 bytes: red, green, blue, alpha
  ARGB32 = 5,    // 4 bytes: alpha, red, green, blue
  BGRA32 = 14,   // 4 bytes: blue, green, red, alpha
  R8 = 63,       // 1 byte: grey (red)
  RG16 = 62,     // 2 bytes: grey and alpha
  DXT1 = 10,     // compressed; no pixels kept
  DXT5 = 12,     // compressed; no pixels kept
  ETC2_RGB = 45  // compressed; no pixels kept
};

// Bytes per pixel of an uncompressed format, 0 for a compressed one.
int BytesPerPixel(TextureFormat format);
// The format's name as the enumeration spells it ("RGBA32", "DXT1").
const char* TextureFormatName(TextureFormat format);

class Texture2D : public Texture {
  ZR5_TYPE(Texture2D, Texture, "Engine.Texture2D")

 public:
  // Images above this many pixels on a side are refused before anything is allocated for them.
  static constexpr int kMaxSize = 16384;

  // An empty 2 by 2 RGBA32 texture.
  Texture2D() : Texture2D(2, 2) {}
  // A texture of that size and format, every byte 0 (no pixels for a compressed format). ArgumentError
  // for a size below 1 or above kMaxSize.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
  // A texture of that size and uncompressed format that takes `pixels` (rows from the top, in the format's
  // own bytes) as they are, without a copy; Apply uploads them. ArgumentError for a size outside 1 to
  // kMaxSize, a compressed format, or pixels of another byte count.
  Texture2D(int width, int height, TextureFormat format, bool mipChain, std::vector<std::uint8_t>&& pixels);

  // Replaces size, format and pixels with those of an encoded image (PNG or JPEG): grey images become R8,
  // grey with alpha RG16, colour RGB24 and colour with alpha RGBA32. With `markNonReadable` the texture
  // stops being readable (IsReadable() false) and drops its pixel bytes, as a texture that lives only on
  // the graphics side. False, and the texture unchanged, when the bytes are no image that can be decoded or
  // the image is larger than kMaxSize on a side.
  bool LoadImage(std::span<const std::uint8_t> encoded, bool markNonReadable = false);

  // Decodes an image into a new texture; FormatError naming `what` and the reason when LoadImage would
  // fail.
  static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> encoded, const std::string& what);

  TextureFormat Format() const { return format_; }
  bool HasMipChain() const { return mipChain_; }
  bool IsReadable() const { return readable_; }
  // The pixel bytes, rows from the top; empty for a compressed or non-readable texture.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // The pixel at column x, row y counted from the top, as RGBA (grey fills red, green and blue; formats
  // without alpha read 255). Clear black outside the texture or without pixels.
  Color32 GetPixel32(int x, int y) const;
  // The same as colours of 0..1.
  Color GetPixel(int x, int y) const;
  // The colour at a normalised position (0..1 across the width, 0..1 down the rows), mixed bilinearly from
  // the four nearest pixel centres; positions past the edges take the edge pixels.
  Color GetPixelBilinear(float u, float v) const;
  // Every pixel, row by row from the top.
  std::vector<Color> GetPixels() const;

  // Pixel writes change the kept bytes only; Apply uploads them. Each colour is clamped to 0..1 and
  // rounded to bytes in the texture's format (grey formats keep red). Writes outside the texture, to a
  // compressed or a non-readable one are ignored.
  void SetPixel32(int x, int y, Color32 color);
  void SetPixel(int x, int y, const Color& color);
  // Every pixel from `colors`, row by row from the top; nothing unless it holds exactly one per pixel.
  void SetPixels(std::span<const Color> colors);
  // Every pixel the one colour.
  void Fill(const Color& color);
  // Replaces every pixel with raw bytes in the texture's own format, rows from the bottom. Refused (false,
  // an error logged, the texture unchanged) unless `data` holds exactly width * height * bytes per pixel
  // bytes, or for a compressed or non-readable texture. Apply uploads them.
  bool LoadRawTextureData(std::span<const std::uint8_t> data);
  // A copy of the pixel bytes in the texture's own format, rows from the bottom; empty for a compressed or
  // non-readable texture.
  std::vector<std::uint8_t> GetRawTextureData() const;
  // Hands the kept pixels to the graphics side.
  void Apply() { unapplied_ = false; }
  // True after a pixel write that no Apply has followed.
  bool HasUnappliedChanges() const { return unapplied_; }

 protected:
  void ReleaseContent() override;

 private:
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipChain_ = false;
  bool readable_ = true;
  bool unapplied_ = false;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
