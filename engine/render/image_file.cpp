/*
 * Encoded bytes are turned into tightly packed 8-bit pixels and back. Both public decoders share
 * Decode24, which checks the header's size, hands the bytes to the bounded decoder and reduces the
 * result to three channels. Encoding checks that the buffer matches the stated size exactly, then
 * collects stb_image_write's output in a vector through Append. Failure shows as an empty optional
 * or an empty vector.
 */
#include "engine/render/image_file.h"

#include <fmt/format.h>

#include <limits>

#include "engine/render/detail/image_decoder.h"
#include "engine/render/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

// stb_image takes lengths as int, so this has to hold before a span's size is narrowed.
bool FitsInt(std::span<const std::uint8_t> bytes) {
  return !bytes.empty() && bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

// stb_image may have no reason recorded, and a std::string must not be built from a null pointer.
std::string Reason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "unknown";
}

// Write callback for stb_image_write. `context` must be the address of the output vector; each
// call adds its bytes at the end, so a file delivered in several pieces comes out whole.
void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), bytes, bytes + size);
}

// The sides are checked first because a negative int would turn into a huge unsigned number. The
// product cannot wrap: two sides below 2^31 and 4 channels stay under 2^64. A 2 by 2 image with 3
// channels needs exactly 12 bytes; 11 or 13 are refused. The int limit also keeps the row stride
// width * channels within int.
bool ValidPixels(int width, int height, int channels, std::span<const std::uint8_t> pixels) {
  if (width < 1 || height < 1 || channels < 1 || channels > 4) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                             static_cast<std::uint64_t>(channels);
  return size <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) && pixels.size() == size;
}

}  // namespace

std::optional<ImageInfo> ReadImageInfo(std::span<const std::uint8_t> encoded) {
  if (!FitsInt(encoded)) return std::nullopt;
  ImageInfo info;
  if (!stbi_info_from_memory(encoded.data(), static_cast<int>(encoded.size()), &info.width, &info.height,
                             &info.channels))
    return std::nullopt;
  return info;
}

namespace {

std::optional<RgbImage> Decode24(std::span<const std::uint8_t> encoded, int maxSide, std::string& error,
                                 const render_detail::PixelOrder& order) {
  const std::optional<ImageInfo> info = ReadImageInfo(encoded);
  if (!info) {
    // Empty input is turned away before stb_image runs, so it gets its own message instead of the
    // library's reason.
    error = encoded.empty() ? "no image data" : fmt::format("not an image ({})", Reason());
    return std::nullopt;
  }
  if (info->width < 1 || info->height < 1 || info->width > maxSide || info->height > maxSide) {
    error = fmt::format("{} by {} pixels are outside 1 to {}", info->width, info->height, maxSide);
    return std::nullopt;
  }
  // The textures' own decoders, under their limits: what the rest of the file claims cannot make them
  // spend more than a small multiple of the pixels the header states.
  render_detail::ImageLimits limits;
  limits.maxSize = maxSide;
  std::optional<render_detail::DecodedImage> image =
      render_detail::DecodeImage(encoded, limits, error, order);
  // DecodeImage has already put its reason in `error`.
  if (!image) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
  const int n = image->channels;
  // The copying below reads n bytes for each of `count` pixels without further checks, so the
  // buffer must hold at least that many.
  if (n < 1 || n > 4 || image->pixels.size() < count * static_cast<std::size_t>(n)) {
    error = "the decoder gave an unexpected layout";
    return std::nullopt;
  }
  RgbImage out;
  out.width = image->width;
  out.height = image->height;
  if (n == 3) {
    // The check above allows a longer buffer; this cuts it to the exact size, and the move then
    // avoids a second copy of the image.
    image->pixels.resize(count * 3);
    out.pixels = std::move(image->pixels);
    return out;
  }
  out.pixels.resize(count * 3);
  const std::uint8_t* from = image->pixels.data();
  // `from` advances n bytes a pixel and `to` 3, which skips alpha. With n = 4, pixel 1 is read
  // from bytes 4 to 6 and written to bytes 3 to 5; with n = 2, the pair 200, 50 becomes 200, 200,
  // 200. Colour bytes keep the order the decoder was asked for.
  for (std::size_t i = 0; i < count; ++i, from += n) {
    std::uint8_t* to = out.pixels.data() + 3 * i;
    if (n <= 2) {
      to[0] = to[1] = to[2] = from[0];
    } else {
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
  }
  return out;
}

}  // namespace

std::optional<RgbImage> DecodeImageRgb24(std::span<const std::uint8_t> encoded, int maxSide,
                                         std::string& error) {
  return Decode24(encoded, maxSide, error, {});
}

std::optional<RgbImage> DecodeImageBgr24FromBottom(std::span<const std::uint8_t> encoded, int maxSide,
                                                   std::string& error) {
  return Decode24(encoded, maxSide, error, {.bgr = true, .rowsFromBottom = true});
}

std::vector<std::uint8_t> EncodePng(int width, int height, int channels,
                                    std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> out;
  if (!ValidPixels(width, height, channels, pixels)) return out;
  // The last argument is the row stride in bytes: rows follow each other without padding. A failed
  // write may leave part of a file in `out`, so it is cleared.
  if (!stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels))
    out.clear();
  return out;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, int channels,
                                     std::span<const std::uint8_t> pixels, int quality) {
  std::vector<std::uint8_t> out;
  // A quality outside 1 to 100 is refused here, not clamped.
  if (!ValidPixels(width, height, channels, pixels) || quality < 1 || quality > 100) return out;
  if (!stbi_write_jpg_to_func(Append, &out, width, height, channels, pixels.data(), quality)) out.clear();
  return out;
}

std::vector<std::uint8_t> EncodeToPng(const Texture2D& texture) {
  const std::vector<std::uint8_t>& pixels = texture.Pixels();
  if (pixels.empty()) return {};
  // For these four formats the stored bytes go to EncodePng as they are, so they must number
  // exactly width * height * channels or the result is empty.
  switch (texture.Format()) {
    case TextureFormat::R8:
      return EncodePng(texture.Width(), texture.Height(), 1, pixels);
    case TextureFormat::RG16:
      return EncodePng(texture.Width(), texture.Height(), 2, pixels);
    case TextureFormat::RGB24:
      return EncodePng(texture.Width(), texture.Height(), 3, pixels);
    case TextureFormat::RGBA32:
      return EncodePng(texture.Width(), texture.Height(), 4, pixels);
    default:
      break;
  }
  // Other formats are read one pixel at a time as Color32 and written with four channels. Room is
  // made up front: 64 by 32 pixels take 8192 bytes.
  std::vector<std::uint8_t> rgba;
  rgba.reserve(static_cast<std::size_t>(texture.Width()) * static_cast<std::size_t>(texture.Height()) * 4);
  for (int y = 0; y < texture.Height(); ++y)
    for (int x = 0; x < texture.Width(); ++x) {
      const Color32 c = texture.GetPixel32(x, y);
      rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    }
  return EncodePng(texture.Width(), texture.Height(), 4, rgba);
}

}  // namespace engine
