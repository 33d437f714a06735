/*
 * Holds a 2D texture's pixels in main memory as one tightly packed byte array, row after row, and
 * converts between it and colours, encoded images and raw data. BytesPerPixel drives all the size
 * and offset arithmetic; its 0 for compressed formats is what turns pixel access off. An empty
 * array means there are no pixels to read, as after a non-readable load or a release, and the
 * accessors test for it. Raw data uses the opposite row order to the array.
 */
#include "engine/render/texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/detail/image_decoder.h"

namespace engine {
namespace {

struct Decoded {
  int width = 0, height = 0;
  TextureFormat format{};
  std::vector<std::uint8_t> pixels;
};

// Anything other than 1, 2 or 3 channels is taken as four, so the decoder must deliver no other
// count.
TextureFormat FormatOf(int channels) {
  switch (channels) {
    case 1:
      return TextureFormat::R8;
    case 2:
      return TextureFormat::RG16;
    case 3:
      return TextureFormat::RGB24;
    default:
      return TextureFormat::RGBA32;
  }
}

// The decoded image, or the reason it cannot be had. The size is read from the header and bounded before
// the decoder allocates the pixels, and decoding never costs more than a small multiple of that size
// (render_detail::DecodeImage), however the rest of the file lies.
std::optional<Decoded> DecodeImage(std::span<const std::uint8_t> encoded, std::string& error) {
  // Input too long for an int gets the same message as empty input.
  if (encoded.empty() || encoded.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "no image data";
    return std::nullopt;
  }
  render_detail::ImageLimits limits;
  limits.maxSize = Texture2D::kMaxSize;
  std::optional<render_detail::DecodedImage> image = render_detail::DecodeImage(encoded, limits, error);
  if (!image) return std::nullopt;
  Decoded out;
  out.width = image->width;
  out.height = image->height;
  out.format = FormatOf(image->channels);
  out.pixels = std::move(image->pixels);
  return out;
}

}  // namespace

// Block-compressed formats have no whole number of bytes for a single pixel and give 0. Callers
// must test for 0 before they use the result as a stride.
int BytesPerPixel(TextureFormat format) {
  switch (format) {
    case TextureFormat::Alpha8:
    case TextureFormat::R8:
      return 1;
    case TextureFormat::RG16:
      return 2;
    case TextureFormat::RGB24:
      return 3;
    case TextureFormat::RGBA32:
    case TextureFormat::ARGB32:
    case TextureFormat::BGRA32:
      return 4;
    case TextureFormat::DXT1:
    case TextureFormat::DXT5:
    case TextureFormat::ETC2_RGB:
      return 0;
  }
  return 0;
}

const char* TextureFormatName(TextureFormat format) {
  switch (format) {
    case TextureFormat::Alpha8:
      return "Alpha8";
    case TextureFormat::RGB24:
      return "RGB24";
    case TextureFormat::RGBA32:
      return "RGBA32";
    case TextureFormat::ARGB32:
      return "ARGB32";
    case TextureFormat::BGRA32:
      return "BGRA32";
    case TextureFormat::R8:
      return "R8";
    case TextureFormat::RG16:
      return "RG16";
    case TextureFormat::DXT1:
      return "DXT1";
    case TextureFormat::DXT5:
      return "DXT5";
    case TextureFormat::ETC2_RGB:
      return "ETC2_RGB";
  }
  return "unknown";
}

namespace {

// ArgumentError for a size the textures do not take.
void CheckSize(int width, int height) {
  constexpr int kMaxSize = Texture2D::kMaxSize;
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    throw ArgumentError(
        fmt::format("a texture of {} by {} pixels is outside 1 to {}", width, height, kMaxSize));
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height), format_(format), mipChain_(mipChain) {
  // Runs before the allocation, because a negative size converted to size_t would ask for an
  // enormous buffer.
  CheckSize(width, height);
  // The factors are widened before multiplying so the product cannot overflow an int. A 4 by 2
  // RGB24 texture gets 4 * 2 * 3 = 24 zero bytes; a compressed one gets an empty array.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                     static_cast<std::size_t>(BytesPerPixel(format)),
                 0);
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain,
                     std::vector<std::uint8_t>&& pixels)
    : Texture(width, height), format_(format), mipChain_(mipChain) {
  CheckSize(width, height);
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                           static_cast<std::size_t>(BytesPerPixel(format));
  // The size must match exactly: 4 by 2 in RGBA32 takes 32 bytes. A size of 0 means a compressed
  // format, which is refused even with an empty buffer. The buffer is moved after this check, so
  // the caller still has it if this throws.
  if (size == 0 || pixels.size() != size)
    throw ArgumentError(fmt::format("{} bytes of pixels for a {} by {} {} texture ({} expected)",
                                    pixels.size(), width, height, TextureFormatName(format), size));
  pixels_ = std::move(pixels);
  unapplied_ = true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> encoded, bool markNonReadable) {
  std::string error;
  std::optional<Decoded> image = DecodeImage(encoded, error);
  // Decoding goes into a local first, so a failed load leaves the size, format and pixels as they
  // were. The reason is dropped; Decode is the variant that reports it.
  if (!image) return false;
  SetSize(image->width, image->height);
  // The image decides the format, whatever the texture was created with.
  format_ = image->format;
  pixels_ = std::move(image->pixels);
  if (markNonReadable) {
    readable_ = false;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(pixels_);
  }
  return true;
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> encoded, const std::string& what) {
  std::string error;
  std::optional<Decoded> image = DecodeImage(encoded, error);
  if (!image) throw FormatError(fmt::format("{}: {}", what, error));
  // Created at 1 by 1 so the constructor does not zero a full-size buffer that is replaced at
  // once. The real size and pixels have to follow together, since pixel offsets are computed from
  // the size.
  auto texture = std::make_shared<Texture2D>(1, 1, image->format);
  texture->SetSize(image->width, image->height);
  texture->pixels_ = std::move(image->pixels);
  return texture;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  const int bpp = BytesPerPixel(format_);
  // Covers compressed formats, released pixels and coordinates outside the texture; each gives a
  // default Color32 and no error.
  if (bpp == 0 || pixels_.empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return Color32();
  // In a 4 pixel wide RGB24 texture, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
  const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                                            static_cast<std::size_t>(x)) *
                                               static_cast<std::size_t>(bpp);
  switch (format_) {
    case TextureFormat::Alpha8:
      return Color32(255, 255, 255, p[0]);
    case TextureFormat::R8:
      return Color32(p[0], p[0], p[0], 255);
    case TextureFormat::RG16:
      // Two-channel pixels are read as grey plus alpha, not as red and green. SetPixel32 writes
      // them the same way.
      return Color32(p[0], p[0], p[0], p[1]);
    case TextureFormat::RGB24:
      return Color32(p[0], p[1], p[2], 255);
    case TextureFormat::RGBA32:
      return Color32(p[0], p[1], p[2], p[3]);
    case TextureFormat::ARGB32:
      return Color32(p[1], p[2], p[3], p[0]);
    case TextureFormat::BGRA32:
      return Color32(p[2], p[1], p[0], p[3]);
    case TextureFormat::DXT1:
    case TextureFormat::DXT5:
    case TextureFormat::ETC2_RGB:
      break;
  }
  return Color32();
}

Color Texture2D::GetPixel(int x, int y) const {
  return Color(GetPixel32(x, y));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Pixel centres sit at half-pixel positions; the sample lies between the four around it.
  const float fx = u * static_cast<float>(Width()) - 0.5f;
  // At width 4, u = 0.5 gives fx = 1.5: columns 1 and 2, blended half and half. At u = 0, fx is
  // -0.5, so columns -1 and 0 both clamp to 0 and the edge colour comes back unblended.
  const float fy = v * static_cast<float>(Height()) - 0.5f;
  const float x0f = std::floor(fx), y0f = std::floor(fy);
  const float tx = fx - x0f, ty = fy - y0f;
  auto clampTo = [](float value, int size) {
    // Clamped while still a float, since converting a float outside int's range to int is
    // undefined behaviour.
    return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(size - 1)));
  };
  const int x0 = clampTo(x0f, Width()), x1 = clampTo(x0f + 1.0f, Width());
  const int y0 = clampTo(y0f, Height()), y1 = clampTo(y0f + 1.0f, Height());
  const Color top = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x1, y0), tx);
  const Color bottom = Color::LerpUnclamped(GetPixel(x0, y1), GetPixel(x1, y1), tx);
  return Color::LerpUnclamped(top, bottom, ty);
}

// Row y = 0 comes first and x runs fastest, the order SetPixels expects. The result has width *
// height entries even when the pixels cannot be read; those are then default colours.
std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  out.reserve(static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()));
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) out.push_back(GetPixel(x, y));
  return out;
}

// Formats with fewer channels drop the rest: writing (10, 20, 30, 40) to RG16 keeps red and alpha,
// and reads back as (10, 10, 10, 40). The byte order in each case must mirror GetPixel32.
void Texture2D::SetPixel32(int x, int y, Color32 c) {
  const int bpp = BytesPerPixel(format_);
  if (bpp == 0 || pixels_.empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                                      static_cast<std::size_t>(x)) *
                                         static_cast<std::size_t>(bpp);
  switch (format_) {
    case TextureFormat::Alpha8:
      p[0] = c.a;
      break;
    case TextureFormat::R8:
      p[0] = c.r;
      break;
    case TextureFormat::RG16:
      p[0] = c.r, p[1] = c.a;
      break;
    case TextureFormat::RGB24:
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
      break;
    case TextureFormat::RGBA32:
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      break;
    case TextureFormat::ARGB32:
      p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
      break;
    case TextureFormat::BGRA32:
      p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
      break;
    case TextureFormat::DXT1:
    case TextureFormat::DXT5:
    case TextureFormat::ETC2_RGB:
      return;
  }
  // Reached after a real write; the ignored calls above return without marking the texture as
  // changed.
  unapplied_ = true;
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  SetPixel32(x, y, Color32(color));
}

void Texture2D::SetPixels(std::span<const Color> colors) {
  // A span of the wrong length is ignored without an error, and no pixel changes.
  if (colors.size() != static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height())) return;
  std::size_t i = 0;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) SetPixel(x, y, colors[i++]);
}

void Texture2D::Fill(const Color& color) {
  // Converted once here instead of for each pixel.
  const Color32 c(color);
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) SetPixel32(x, y, c);
}

bool Texture2D::LoadRawTextureData(std::span<const std::uint8_t> data) {
  const std::size_t row =
      static_cast<std::size_t>(Width()) * static_cast<std::size_t>(BytesPerPixel(format_));
  const std::size_t size = row * static_cast<std::size_t>(Height());
  // Must come before the length check: a compressed format has an expected size of 0, so empty
  // data would otherwise pass as a match. Width is at least 1, so a zero row means the format.
  if (row == 0 || !readable_) {
    Log::Error("Texture2D '{}': raw data cannot be loaded into a {} texture", Name(),
               readable_ ? "compressed" : "non-readable");
    return false;
  }
  if (data.size() != size) {
    Log::Error("Texture2D '{}': raw data of {} bytes for {} by {} pixels of {} bytes each ({} expected)",
               Name(), data.size(), Width(), Height(), BytesPerPixel(format_), size);
    return false;
  }
  pixels_.resize(size);
  // Rows are copied in reverse: with 3 rows, stored row 0 comes from data row 2 and stored row 2
  // from data row 0. The bytes within a row keep their order.
  for (std::size_t y = 0, rows = static_cast<std::size_t>(Height()); y < rows; ++y)
    std::copy_n(data.data() + (rows - 1 - y) * row, row, pixels_.data() + y * row);
  unapplied_ = true;
  return true;
}

std::vector<std::uint8_t> Texture2D::GetRawTextureData() const {
  const std::size_t row =
      static_cast<std::size_t>(Width()) * static_cast<std::size_t>(BytesPerPixel(format_));
  const std::size_t rows = static_cast<std::size_t>(Height());
  std::vector<std::uint8_t> out;
  // Pixels that were released or given up by a non-readable load no longer match the size, so the
  // result is empty, as it is for compressed formats.
  if (row == 0 || pixels_.size() != row * rows) return out;
  out.resize(pixels_.size());
  // The same reversal as in LoadRawTextureData, so loading this result into a readable texture of
  // equal size and format restores the same pixels.
  for (std::size_t y = 0; y < rows; ++y)
    std::copy_n(pixels_.data() + (rows - 1 - y) * row, row, out.data() + y * row);
  return out;
}

// Frees the pixel memory but leaves the size and format, so Width() and Height() do not tell
// whether pixels remain.
void Texture2D::ReleaseContent() {
  std::vector<std::uint8_t>().swap(pixels_);
}

}  // namespace engine
