/*
 * Passes PNG and JPEG files built in memory through the decoders and encoders and compares the
 * results with known pixels. The plain RGB decoder is first held to hand-written bytes, then
 * serves as the reference for the bottom-up, blue-first decoder. A refused file gives an empty
 * optional and a reason in the caller's error string, while the encoders answer bad arguments with
 * an empty byte vector. PNG results must match exactly; JPEG is lossy, so it is compared within a
 * bound, or one decoder against the other.
 */
#include "engine/render/image_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/texture.h"
#include "support/images.h"

#include <stb_image.h>

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using zr5::test::MakePng;
using zr5::test::MakeRawPng;

// Every kind of input comes out as 8-bit RGB, top row first.
TEST(ImageFileTest, GreyPaletteAlphaAndSixteenBitImagesDecodeToEightBitRgb) {
  // 2 x 2 images whose pixel (x, y) from the top is told apart by its colour.
  const Bytes grey = MakePng(2, 2, 1, [](int x, int y, int) { return 10 + 40 * x + 100 * y; });
  // Alpha is 7 throughout, a value found in no expected pixel, so blending with it or leaving it
  // in the output would show.
  const Bytes greyAlpha =
      MakePng(2, 2, 2, [](int x, int y, int c) { return c == 1 ? 7 : 10 + 40 * x + 100 * y; });
  // Adding c sets the channels apart: pixel (1, 1) is 150, 151, 152, so swapped channels fail.
  const Bytes rgb = MakePng(2, 2, 3, [](int x, int y, int c) { return 10 + 40 * x + 100 * y + c; });
  // Alpha 0 makes every pixel fully transparent; the colours must still come out unscaled.
  const Bytes rgba =
      MakePng(2, 2, 4, [](int x, int y, int c) { return c == 3 ? 0 : 10 + 40 * x + 100 * y + c; });
  // Palette: entry i is (10 i, 20 i, 30 i); pixel (x, y) uses entry 2y + x + 1.
  const Bytes palette =
      MakeRawPng(2, 2, 8, 3, {1, 2, 3, 4}, 2, {0, 0, 0, 10, 20, 30, 20, 40, 60, 30, 60, 90, 40, 80, 120});
  // 16-bit RGB, samples big-endian: 0xFFFF, 0x0100 and 0x8080 keep their high bytes.
  Bytes sixteen;
  // Four pixels of 6 bytes make 24 bytes, which is two rows of the 12 bytes passed to MakeRawPng
  // below.
  for (int p = 0; p < 4; ++p) sixteen.insert(sixteen.end(), {0xFF, 0xFF, 0x01, 0x00, 0x80, 0x80});

  struct Case {
    const char* name;
    // A reference to one of the buffers above, which are declared before the table in the same
    // scope and so outlive it.
    const Bytes& file;
    Bytes expected;
  };
  const Case cases[] = {
      {"grey", grey, {10, 10, 10, 50, 50, 50, 110, 110, 110, 150, 150, 150}},
      {"grey and alpha", greyAlpha, {10, 10, 10, 50, 50, 50, 110, 110, 110, 150, 150, 150}},
      {"rgb", rgb, {10, 11, 12, 50, 51, 52, 110, 111, 112, 150, 151, 152}},
      {"rgba, alpha dropped", rgba, {10, 11, 12, 50, 51, 52, 110, 111, 112, 150, 151, 152}},
      {"palette", palette, {10, 20, 30, 20, 40, 60, 30, 60, 90, 40, 80, 120}},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<RgbImage> image = DecodeImageRgb24(c.file, 16, error);
    // Stops the test here on a refusal, because the lines below dereference the optional.
    ASSERT_TRUE(image) << c.name << ": " << error;
    EXPECT_EQ(image->width, 2) << c.name;
    EXPECT_EQ(image->height, 2) << c.name;
    EXPECT_EQ(image->pixels, c.expected) << c.name;
  }
  std::string error;
  // 0xFFFF becomes 255, 0x0100 becomes 1 and 0x8080 becomes 128. Taking the low bytes instead
  // would turn the middle sample into 0.
  const std::optional<RgbImage> deep = DecodeImageRgb24(MakeRawPng(2, 2, 16, 2, sixteen, 12), 16, error);
  ASSERT_TRUE(deep) << error;
  EXPECT_EQ(deep->pixels, (Bytes{255, 1, 128, 255, 1, 128, 255, 1, 128, 255, 1, 128}));

  const std::optional<ImageInfo> info = ReadImageInfo(palette);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 2);
  EXPECT_EQ(info->height, 2);
}

// The baking order (rows from the bottom, blue, green, red) is the usual decoding turned, for every kind
// of input, and refuses what the usual one refuses.
TEST(ImageFileTest, BlueGreenRedFromTheBottomIsTheUsualDecodingTurned) {
  // The sum outgrows a byte: at x 6, y 4, channel 2 it is 3 + 174 + 284 + 202 = 663, of which the
  // cast below keeps the low 8 bits, 151.
  auto value = [](int x, int y, int c) { return 3 + 29 * x + 71 * y + 101 * c; };
  Bytes pixels;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      for (int c = 0; c < 3; ++c) pixels.push_back(static_cast<std::uint8_t>(value(x, y, c)));
  // Three rows of two entries: (1, 2), (3, 4) and (1, 4). The middle row keeps its place when the
  // image is turned; the outer two trade places.
  const Bytes palette = MakeRawPng(2, 3, 8, 3, {1, 2, 3, 4, 1, 4}, 2,
                                   {0, 0, 0, 10, 20, 30, 20, 40, 60, 30, 60, 90, 40, 80, 120});
  // A PNG ends with a 12-byte end chunk, so losing 30 bytes also cuts into what precedes it, while
  // the header at the front stays readable.
  Bytes cut = MakePng(8, 8, 3);
  cut.erase(cut.end() - 30, cut.end());
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"grey", MakePng(7, 5, 1, value)},
      {"grey and alpha", MakePng(7, 5, 2, value)},
      {"rgb", MakePng(7, 5, 3, value)},
      {"rgba", MakePng(7, 5, 4, value)},
      {"palette", palette},
      {"jpeg", EncodeJpeg(7, 5, 3, pixels, 90)},
      {"grey jpeg", EncodeJpeg(7, 5, 1, Bytes(35, 90), 90)},
      {"cut short", cut},
      {"larger than asked", MakePng(17, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error, turnedError;
    // Both decoders read the same file, so JPEG loss is the same on either side and an exact
    // comparison still holds.
    const std::optional<RgbImage> usual = DecodeImageRgb24(c.file, 16, error);
    const std::optional<RgbImage> turned = DecodeImageBgr24FromBottom(c.file, 16, turnedError);
    // Past this line either both images exist or neither does, so checking one of them is enough
    // before both are dereferenced.
    ASSERT_EQ(turned.has_value(), usual.has_value());
    // Compared on success too, so neither decoder may leave a message the other does not.
    EXPECT_EQ(turnedError, error);
    if (!usual) continue;
    ASSERT_EQ(turned->width, usual->width);
    ASSERT_EQ(turned->height, usual->height);
    Bytes expected;
    const std::size_t row = static_cast<std::size_t>(usual->width) * 3;
    // Builds the expected bytes from the last source row up. With 7 x 5 pixels a row is 21 bytes,
    // so the output starts with source row 4, at byte 84. Rows have no padding, and y is signed so
    // that the loop can end below 0.
    for (int y = usual->height - 1; y >= 0; --y)
      for (std::size_t x = 0; x < row; x += 3) {
        const std::uint8_t* p = usual->pixels.data() + static_cast<std::size_t>(y) * row + x;
        expected.insert(expected.end(), {p[2], p[1], p[0]});
      }
    EXPECT_EQ(turned->pixels, expected);
  }
}

TEST(ImageFileTest, TheHeaderIsCheckedBeforeAnyPixelIsDecoded) {
  // A PNG header claiming 12000 x 12000 pixels over the data of a 1 x 1 image.
  Bytes huge = MakePng(1, 1, 3);
  // In a PNG the width stands at byte 16 and the height at byte 20, both big-endian; 0x00002EE0 is
  // 12000. The header's checksum is not recomputed, and the size is read all the same.
  huge[16] = 0x00, huge[17] = 0x00, huge[18] = 0x2E, huge[19] = 0xE0;
  huge[20] = 0x00, huge[21] = 0x00, huge[22] = 0x2E, huge[23] = 0xE0;
  Bytes cut = MakePng(8, 8, 3);
  cut.erase(cut.end() - 30, cut.end());
  struct Case {
    const char* name;
    Bytes file;
    int maxSide;
    const char* reason;
  };
  // The limit holds for each side alone: 8 by 4 is refused under 7 although 4 fits. Decoding the
  // claimed 12000 x 12000 pixels to RGB would take 432,000,000 bytes, hence the check on the
  // header first.
  const Case cases[] = {
      {"empty", {}, 16, "no image data"},
      {"no image", Bytes(64, 0x42), 16, "not an image"},
      {"too large a header", huge, 8192, "12000 by 12000 pixels are outside 1 to 8192"},
      {"larger than asked", MakePng(8, 4, 3), 7, "8 by 4 pixels are outside 1 to 7"},
      {"cut short", cut, 16, "cannot decode the PNG image"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeImageRgb24(c.file, c.maxSide, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_FALSE(ReadImageInfo({}));
  // Takes no size limit, so it reports a size that the decoder refuses.
  const std::optional<ImageInfo> claimed = ReadImageInfo(huge);
  ASSERT_TRUE(claimed) << "the header alone reads";
  EXPECT_EQ(claimed->width, 12000);
}

TEST(ImageFileTest, PngAndJpegFilesReadBackAsWritten) {
  Bytes pixels;
  // The highest i is 127, so 2 * i reaches 254 and still fits a byte.
  for (int i = 0; i < 16 * 8; ++i)
    pixels.insert(pixels.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i), 77});
  const Bytes png = EncodePng(16, 8, 3, pixels);
  std::string error;
  std::optional<RgbImage> back = DecodeImageRgb24(png, 16, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->pixels, pixels);

  const Bytes jpeg = EncodeJpeg(16, 8, 3, pixels, 95);
  ASSERT_FALSE(jpeg.empty());
  back = DecodeImageRgb24(jpeg, 16, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 16);
  int worst = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    worst = std::max(worst, std::abs(static_cast<int>(back->pixels[i]) - static_cast<int>(pixels[i])));
  EXPECT_LT(worst, 24) << "lossy, but the same picture";

  // 16 x 8 pixels of 3 channels need 384 bytes, not 10. A width of 0 and a JPEG quality of 0 are
  // refused the same way.
  EXPECT_TRUE(EncodePng(16, 8, 3, Bytes(10)).empty()) << "not one pixel each";
  EXPECT_TRUE(EncodePng(0, 8, 3, {}).empty());
  EXPECT_TRUE(EncodeJpeg(16, 8, 3, pixels, 0).empty());

  // A texture as PNG: its top row first, other formats as RGBA.
  Texture2D bgra(2, 1, TextureFormat::BGRA32);
  // The arguments run red, green, blue, alpha, and the file must hold them in that order; copying
  // blue-first pixels unchanged would give 3, 2, 1, 4.
  bgra.SetPixel32(0, 0, Color32(1, 2, 3, 4));
  bgra.SetPixel32(1, 0, Color32(5, 6, 7, 8));
  const Bytes file = EncodeToPng(bgra);
  int w = 0, h = 0, n = 0;
  // The last 0 asks for the channels as stored, and n receives their number. A file without alpha
  // would give n = 3 and fail the comparison by its length.
  stbi_uc* data = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data, data + w * h * n), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  stbi_image_free(data);
  EXPECT_TRUE(EncodeToPng(Texture2D(4, 4, TextureFormat::DXT1)).empty());
}

}  // namespace
}  // namespace engine
