#pragma once
// Image files read and written as plain pixel bytes: the header read alone with stb_image, decoding through
// the textures' own bounded PNG and JPEG decoders, and PNG and JPEG encoding through stb_image_write.
// Pixels here run row after row from the image's top, as the files store them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// What an image file's header says; nothing is decoded.
struct ImageInfo {
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha (a palette image: 3 or 4)
};

// The header of an image file (nothing else is read); none when the bytes are no image stb_image knows.
std::optional<ImageInfo> ReadImageInfo(std::span<const std::uint8_t> encoded);

// Decoded 8-bit RGB pixels: 3 bytes per pixel (red, green, blue), rows from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Decodes a PNG or JPEG file to 8-bit RGB with the textures' decoders and their limits. Grey becomes equal
// red, green and blue, a palette its colours, alpha is dropped and a 16-bit channel keeps its high byte. The
// header is read first: an image wider or higher than `maxSide` pixels (or with a side below 1) is refused
// before anything is allocated for it. None, with the reason in `error`, for bytes that are no image, an
// image too large or one that does not decode.
std::optional<RgbImage> DecodeImageRgb24(std::span<const std::uint8_t> encoded, int maxSide,
                                         std::string& error);
// The same decoding with the bytes in the order of raw texture data and the baking buffers: rows from the
// image's bottom, each pixel blue, green, red (`RgbImage` then holds them in that order). Room for the
// whole image is made at once, bounded by `maxSide`.
std::optional<RgbImage> DecodeImageBgr24FromBottom(std::span<const std::uint8_t> encoded, int maxSide,
                                                   std::string& error);

// PNG and JPEG files of `channels` (1 to 4) bytes per pixel, rows from the top; `pixels` holds exactly
// width * height * channels bytes. Empty when the arguments cannot make an image. JPEG drops alpha;
// `quality` runs from 1 to 100.
std::vector<std::uint8_t> EncodePng(int width, int height, int channels,
                                    std::span<const std::uint8_t> pixels);
std::vector<std::uint8_t> EncodeJpeg(int width, int height, int channels,
                                     std::span<const std::uint8_t> pixels, int quality);

// A texture's pixels as a PNG file, the texture's top row first: grey, grey with alpha, RGB and RGBA
// textures as they are, the other uncompressed formats as RGBA. Empty for a texture without pixels.
std::vector<std::uint8_t> EncodeToPng(const Texture2D& texture);

}  // namespace engine
