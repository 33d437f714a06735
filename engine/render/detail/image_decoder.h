#pragma once
// PNG and JPEG decoding for textures, with the reference libraries under limits: the header is read first,
// its size bounded (kMaxSize pixels a side), and then the decoder may spend only a small multiple of the
// pixels the header states (plus a fixed allowance for chunks and tables), however the rest of the file
// lies. Pixels grow row by row as they are decoded, so a file whose data breaks early costs little.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::render_detail {

struct DecodedImage {
  int width = 0, height = 0;
  int channels = 0;                  // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
  std::vector<std::uint8_t> pixels;  // `channels` bytes a pixel, in the PixelOrder asked for
};

// The order of the decoded bytes: by default colour pixels red, green, blue (and alpha) and rows from the
// top, as the files store them.
struct PixelOrder {
  bool bgr = false;             // colour pixels blue, green, red (and alpha)
  bool rowsFromBottom = false;  // rows from the image's bottom; room for the whole image is made at once
};

struct ImageLimits {
  int maxSize = 16384;
  // The fixed allowance beside the stated pixels: a decoder's own state, tables and ancillary chunks.
  std::size_t fixedBytes = std::size_t{1} << 20;
};

// The decoded image, or none with `error` saying why: not a PNG or JPEG, a size beyond the limit, data that
// does not decode, or a decoder that would need more than its allowance.
std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> encoded, const ImageLimits& limits,
                                        std::string& error, const PixelOrder& order = {});

}  // namespace engine::render_detail
