#include "engine/render/detail/image_decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// clang-format off
#include <png.h>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// Both libraries report errors by longjmp: each setjmp below is in a function whose own locals are plain
// values, and everything that outlives a jump (the pixels, the libraries' state) belongs to its caller.

namespace engine::render_detail {
namespace {

// Appends room for `rows` more rows of `rowBytes` to `pixels`, growing its storage at most to `total` and
// by doubling before that, so a file whose data breaks early has cost only what it decoded.
std::uint8_t* GrowRows(std::vector<std::uint8_t>& pixels, std::size_t rowBytes, std::size_t total) {
  const std::size_t needed = pixels.size() + rowBytes;
  if (needed > pixels.capacity())
    pixels.reserve(std::min(total, std::max({needed, pixels.capacity() * 2, std::size_t{1} << 20})));
  pixels.resize(needed);
  return pixels.data() + needed - rowBytes;
}

// ---- PNG (libpng) ----

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct PngState {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  // Bytes libpng holds, and the most it may.
  std::size_t used = 0;
  std::size_t budget = 0;
  char message[200] = {};
};

struct PngShape {
  std::uint32_t width = 0, height = 0;
  int channels = 0;
  std::size_t rowBytes = 0;
  int passes = 1;
};

void PngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown");
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (length > state->size - state->at) png_error(png, "the file ends early");
  std::memcpy(out, state->data + state->at, length);
  state->at += length;
}

// libpng's memory, counted against its budget; a block keeps its size in front of it.
png_voidp PngMalloc(png_structp png, png_alloc_size_t size) {
  auto* state = static_cast<PngState*>(png_get_mem_ptr(png));
  if (size > state->budget - state->used) return nullptr;  // libpng turns this into its "out of memory"
  auto* block = static_cast<std::max_align_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (!block) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  state->used += size;
  return block + 1;
}

void PngFree(png_structp png, png_voidp pointer) {
  if (!pointer) return;
  auto* block = static_cast<std::max_align_t*>(pointer) - 1;
  auto* state = static_cast<PngState*>(png_get_mem_ptr(png));
  state->used -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

// Reads the chunks up to the image data and sets the transforms: 8 bits a channel, palettes and
// transparency keys expanded, interlacing undone.
bool PngReadShape(png_structp png, png_infop info, const ImageLimits& limits, bool bgr, PngShape* shape) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, static_cast<png_uint_32>(limits.maxSize),
                      static_cast<png_uint_32>(limits.maxSize));
  png_set_chunk_malloc_max(png, limits.fixedBytes);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
  if (depth == 16) png_set_strip_16(png);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bgr) png_set_bgr(png);
  shape->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  shape->width = width;
  shape->height = height;
  shape->channels = png_get_channels(png, info);
  shape->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool PngReadRows(png_structp png, const PngShape* shape, bool fromBottom, std::vector<std::uint8_t>* pixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  const std::size_t total = shape->rowBytes * shape->height;
  if (fromBottom) {
    pixels->resize(total);
    for (int pass = 0; pass < shape->passes; ++pass)
      for (std::uint32_t y = 0; y < shape->height; ++y)
        png_read_row(png, pixels->data() + (shape->height - 1 - y) * shape->rowBytes, nullptr);
    return true;
  }
  if (shape->passes == 1) {
    for (std::uint32_t y = 0; y < shape->height; ++y)
      png_read_row(png, GrowRows(*pixels, shape->rowBytes, total), nullptr);
    return true;
  }
  // An interlaced image fills every row on each pass.
  pixels->resize(total);
  for (int pass = 0; pass < shape->passes; ++pass)
    for (std::uint32_t y = 0; y < shape->height; ++y)
      png_read_row(png, pixels->data() + y * shape->rowBytes, nullptr);
  return true;
}

std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits,
                                      const PixelOrder& order, std::string& error) {
  // The header's size, read before libpng allocates anything for the image: IHDR is the first chunk.
  if (bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
    error = "not a PNG image (no header chunk)";
    return std::nullopt;
  }
  auto be32 = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
  };
  const std::uint32_t width = be32(16), height = be32(20);
  if (width < 1 || height < 1 || width > static_cast<std::uint32_t>(limits.maxSize) ||
      height > static_cast<std::uint32_t>(limits.maxSize)) {
    error = fmt::format("{} by {} pixels exceed the limit of {}", width, height, limits.maxSize);
    return std::nullopt;
  }
  PngState state;
  state.data = bytes.data();
  state.size = bytes.size();
  // libpng's own needs: its state, a few rows of at most 8 bytes a pixel, the inflater and the chunks.
  state.budget = limits.fixedBytes * 2 + 4 * (std::size_t{width} * 8 + 1);
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning, &state,
                                             PngMalloc, PngFree);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    if (png) png_destroy_read_struct(&png, nullptr, nullptr);
    error = "the PNG decoder cannot start";
    return std::nullopt;
  }
  png_set_read_fn(png, &state, PngRead);
  DecodedImage image;
  PngShape shape;
  bool ok = false;
  try {
    ok = PngReadShape(png, info, limits, order.bgr, &shape) &&
         shape.rowBytes == std::size_t{shape.width} * static_cast<std::size_t>(shape.channels) &&
         PngReadRows(png, &shape, order.rowsFromBottom, &image.pixels);
  } catch (const std::bad_alloc&) {
    std::snprintf(state.message, sizeof state.message, "out of memory for the pixels");
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    error = fmt::format("cannot decode the PNG image ({})",
                        state.message[0] ? state.message : "unexpected layout");
    return std::nullopt;
  }
  image.width = static_cast<int>(shape.width);
  image.height = static_cast<int>(shape.height);
  image.channels = shape.channels;
  return image;
}

// ---- JPEG (libjpeg-turbo) ----

// Scans a progressive file may have; real ones have about ten. Each scan is a pass over the whole image.
constexpr int kMaxJpegScans = 200;

struct JpegError {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

struct JpegProgress {
  jpeg_progress_mgr manager{};
  JpegError* error = nullptr;
};

void JpegExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->message);
  std::longjmp(error->jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// Warnings are not logged. Data that ends before the image does ends the decode, as a broken PNG's does:
// the decoder would otherwise make up every row the header states. Other corrupt data is tolerated a
// while.
void JpegWarning(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  jpeg_error_mgr* manager = cinfo->err;
  const int code = manager->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || ++manager->num_warnings > 100) {
    auto* error = reinterpret_cast<JpegError*>(manager);
    (*manager->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
  }
}

void JpegOnProgress(j_common_ptr cinfo) {
  auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
    std::snprintf(progress->error->message, sizeof progress->error->message, "more than %d scans",
                  kMaxJpegScans);
    std::longjmp(progress->error->jump, 1);
  }
}

struct JpegShape {
  int width = 0, height = 0, channels = 0;
  bool cmyk = false;
};

// Decodes into `pixels`, with the stated size checked before the decoder allocates for it. The error text
// is in error->message when it returns false.
bool JpegDecode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, const PixelOrder* order,
                JpegError* error, JpegShape* shape, std::vector<std::uint8_t>* pixels,
                std::vector<std::uint8_t>* cmykRow) {
  jpeg_decompress_struct cinfo;
  JpegProgress progress;
  cinfo.err = jpeg_std_error(&error->manager);
  error->manager.error_exit = JpegExit;
  error->manager.output_message = JpegQuiet;
  error->manager.emit_message = JpegWarning;
  jpeg_create_decompress(&cinfo);
  if (setjmp(error->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  progress.manager.progress_monitor = JpegOnProgress;
  progress.error = error;
  cinfo.progress = &progress.manager;
  cinfo.mem->max_memory_to_use = static_cast<long>(limits.fixedBytes);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width < 1 || cinfo.image_height < 1 ||
      cinfo.image_width > static_cast<JDIMENSION>(limits.maxSize) ||
      cinfo.image_height > static_cast<JDIMENSION>(limits.maxSize)) {
    std::snprintf(error->message, sizeof error->message, "%u by %u pixels exceed the limit of %d",
                  cinfo.image_width, cinfo.image_height, limits.maxSize);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  shape->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : shape->cmyk ? JCS_CMYK : order->bgr ? JCS_EXT_BGR : JCS_RGB;
  // What the decoder may hold beside the pixels: a progressive file's coefficients of the whole image (two
  // bytes a sample for each component) and its tables.
  const std::size_t stated = std::size_t{cinfo.image_width} * cinfo.image_height * 4;
  cinfo.mem->max_memory_to_use = static_cast<long>(limits.fixedBytes + 2 * stated);
  jpeg_start_decompress(&cinfo);
  shape->width = static_cast<int>(cinfo.output_width);
  shape->height = static_cast<int>(cinfo.output_height);
  shape->channels = shape->cmyk ? 3 : cinfo.output_components;
  const std::size_t rowBytes = std::size_t{cinfo.output_width} * static_cast<std::size_t>(shape->channels);
  const std::size_t total = rowBytes * cinfo.output_height;
  if (shape->cmyk) cmykRow->resize(std::size_t{cinfo.output_width} * 4);
  if (order->rowsFromBottom) {
    try {
      pixels->resize(total);
    } catch (const std::bad_alloc&) {
      std::snprintf(error->message, sizeof error->message, "out of memory for the pixels");
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
  }
  // Red, green, blue of the inks land at these bytes of a pixel.
  const int inkAt[3] = {order->bgr ? 2 : 0, 1, order->bgr ? 0 : 2};
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* row = nullptr;
    try {
      row = order->rowsFromBottom
                ? pixels->data() + (cinfo.output_height - 1 - cinfo.output_scanline) * rowBytes
                : GrowRows(*pixels, rowBytes, total);
    } catch (const std::bad_alloc&) {
      std::snprintf(error->message, sizeof error->message, "out of memory for the pixels");
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
    JSAMPROW target = shape->cmyk ? cmykRow->data() : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (shape->cmyk) {
      // Adobe's inverted inks, as such files store them: each colour scaled by the black ink.
      for (std::size_t x = 0; x < cinfo.output_width; ++x) {
        const std::uint8_t* ink = cmykRow->data() + 4 * x;
        for (int c = 0; c < 3; ++c)
          row[3 * x + static_cast<std::size_t>(inkAt[c])] =
              static_cast<std::uint8_t>((ink[c] * ink[3] + 127) / 255);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits,
                                       const PixelOrder& order, std::string& error) {
  JpegError jpegError;
  JpegShape shape;
  DecodedImage image;
  std::vector<std::uint8_t> cmykRow;
  if (!JpegDecode(bytes, limits, &order, &jpegError, &shape, &image.pixels, &cmykRow)) {
    error = fmt::format("cannot decode the JPEG image ({})", jpegError.message);
    return std::nullopt;
  }
  image.width = shape.width;
  image.height = shape.height;
  image.channels = shape.channels;
  return image;
}

}  // namespace

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> encoded, const ImageLimits& limits,
                                        std::string& error, const PixelOrder& order) {
  if (encoded.size() >= 8 && std::memcmp(encoded.data(), kPngSignature, 8) == 0)
    return DecodePng(encoded, limits, order, error);
  if (encoded.size() >= 3 && encoded[0] == 0xFF && encoded[1] == 0xD8 && encoded[2] == 0xFF)
    return DecodeJpeg(encoded, limits, order, error);
  error = "not an image (neither PNG nor JPEG)";
  return std::nullopt;
}

}  // namespace engine::render_detail
