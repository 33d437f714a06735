#include "engine/render/texture.h"

#include <fmt/format.h>

#include <limits>
#include <optional>

#include "engine/log/error.h"

#include <stb_image.h>

namespace engine {
namespace {

struct Decoded {
  int width = 0, height = 0;
  TextureFormat format{};
  std::vector<std::uint8_t> pixels;
};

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
// the decoder allocates the pixels.
std::optional<Decoded> DecodeImage(std::span<const std::uint8_t> encoded, std::string& error) {
  if (encoded.empty() || encoded.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "no image data";
    return std::nullopt;
  }
  const int length = static_cast<int>(encoded.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(encoded.data(), length, &width, &height, &channels)) {
    error = fmt::format("not an image ({})", stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return std::nullopt;
  }
  if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize) {
    error = fmt::format("{} by {} pixels exceed the limit of {}", width, height, Texture2D::kMaxSize);
    return std::nullopt;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load_from_memory(encoded.data(), length, &w, &h, &n, 0);
  if (!data) {
    error = fmt::format("cannot decode the image ({})",
                        stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return std::nullopt;
  }
  Decoded out;
  out.width = w;
  out.height = h;
  out.format = FormatOf(n);
  out.pixels.assign(
      data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(n));
  stbi_image_free(data);
  return out;
}

}  // namespace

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
      return 4;
    case TextureFormat::ETC2_RGB:
      return 0;
  }
  return 0;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height), format_(format), mipChain_(mipChain) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    throw ArgumentError(
        fmt::format("a texture of {} by {} pixels is outside 1 to {}", width, height, kMaxSize));
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                     static_cast<std::size_t>(BytesPerPixel(format)),
                 0);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> encoded, bool markNonReadable) {
  std::string error;
  std::optional<Decoded> image = DecodeImage(encoded, error);
  if (!image) return false;
  SetSize(image->width, image->height);
  format_ = image->format;
  pixels_ = std::move(image->pixels);
  if (markNonReadable) {
    readable_ = false;
    std::vector<std::uint8_t>().swap(pixels_);
  }
  return true;
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const std::uint8_t> encoded, const std::string& what) {
  std::string error;
  std::optional<Decoded> image = DecodeImage(encoded, error);
  if (!image) throw FormatError(fmt::format("{}: {}", what, error));
  auto texture = std::make_shared<Texture2D>(1, 1, image->format);
  texture->SetSize(image->width, image->height);
  texture->pixels_ = std::move(image->pixels);
  return texture;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  const int bpp = BytesPerPixel(format_);
  if (bpp == 0 || pixels_.empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return Color32();
  const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                                            static_cast<std::size_t>(x)) *
                                               static_cast<std::size_t>(bpp);
  switch (format_) {
    case TextureFormat::Alpha8:
      return Color32(255, 255, 255, p[0]);
    case TextureFormat::R8:
      return Color32(p[0], p[0], p[0], 255);
    case TextureFormat::RG16:
      return Color32(p[0], p[0], p[0], p[1]);
    case TextureFormat::RGB24:
      return Color32(p[0], p[1], p[2], 255);
    case TextureFormat::RGBA32:
      return Color32(p[0], p[1], p[2], p[3]);
    case TextureFormat::ETC2_RGB:
      break;
  }
  return Color32();
}

void Texture2D::ReleaseContent() {
  std::vector<std::uint8_t>().swap(pixels_);
}

}  // namespace engine
