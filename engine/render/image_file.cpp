#include "engine/render/image_file.h"

#include <fmt/format.h>

#include <limits>

#include "engine/render/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

bool FitsInt(std::span<const std::uint8_t> bytes) {
  return !bytes.empty() && bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

std::string Reason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "unknown";
}

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), bytes, bytes + size);
}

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

std::optional<RgbImage> DecodeImageRgb24(std::span<const std::uint8_t> encoded, int maxSide,
                                         std::string& error) {
  const std::optional<ImageInfo> info = ReadImageInfo(encoded);
  if (!info) {
    error = encoded.empty() ? "no image data" : fmt::format("not an image ({})", Reason());
    return std::nullopt;
  }
  if (info->width < 1 || info->height < 1 || info->width > maxSide || info->height > maxSide) {
    error = fmt::format("{} by {} pixels are outside 1 to {}", info->width, info->height, maxSide);
    return std::nullopt;
  }
  const int length = static_cast<int>(encoded.size());
  int w = 0, h = 0, n = 0;
  RgbImage image;
  if (stbi_is_16_bit_from_memory(encoded.data(), length)) {
    stbi_us* data = stbi_load_16_from_memory(encoded.data(), length, &w, &h, &n, 3);
    if (!data) {
      error = fmt::format("cannot decode the image ({})", Reason());
      return std::nullopt;
    }
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    image.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      image.pixels[i] = static_cast<std::uint8_t>(static_cast<float>(data[i]) / 65535.0f * 255.0f);
    stbi_image_free(data);
  } else {
    stbi_uc* data = stbi_load_from_memory(encoded.data(), length, &w, &h, &n, 3);
    if (!data) {
      error = fmt::format("cannot decode the image ({})", Reason());
      return std::nullopt;
    }
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(data);
  }
  image.width = w;
  image.height = h;
  return image;
}

std::vector<std::uint8_t> EncodePng(int width, int height, int channels,
                                    std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> out;
  if (!ValidPixels(width, height, channels, pixels)) return out;
  if (!stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels))
    out.clear();
  return out;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, int channels,
                                     std::span<const std::uint8_t> pixels, int quality) {
  std::vector<std::uint8_t> out;
  if (!ValidPixels(width, height, channels, pixels) || quality < 1 || quality > 100) return out;
  if (!stbi_write_jpg_to_func(Append, &out, width, height, channels, pixels.data(), quality)) out.clear();
  return out;
}

std::vector<std::uint8_t> EncodeToPng(const Texture2D& texture) {
  const std::vector<std::uint8_t>& pixels = texture.Pixels();
  if (pixels.empty()) return {};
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
