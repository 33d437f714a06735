#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "support/images.h"

namespace engine {
namespace {

using zr5::test::MakePng;

TEST(Texture2DTest, DecodesPngsKeepingSizeFormatAndPixels) {
  struct Case {
    int channels;
    TextureFormat format;
  };
  for (const Case& c : {Case{1, TextureFormat::R8}, Case{2, TextureFormat::RG16},
                        Case{3, TextureFormat::RGB24}, Case{4, TextureFormat::RGBA32}}) {
    const auto png = MakePng(5, 3, c.channels, [](int x, int y, int ch) { return 40 * x + 10 * y + ch; });
    std::shared_ptr<Texture2D> t = Texture2D::Decode(png, "test");
    EXPECT_EQ(t->Width(), 5);
    EXPECT_EQ(t->Height(), 3);
    EXPECT_EQ(t->Format(), c.format) << c.channels;
    EXPECT_EQ(t->Pixels().size(), static_cast<std::size_t>(5 * 3 * c.channels));
    // Row 0 is the image's top row.
    const Color32 p = t->GetPixel32(4, 2);
    EXPECT_EQ(p.r, 180) << c.channels;
    if (c.channels >= 3) {
      EXPECT_EQ(p.b, 182);
    }
    EXPECT_EQ(p.a, c.channels % 2 == 0 ? 180 + c.channels - 1 : 255) << c.channels;
  }
}

TEST(Texture2DTest, LoadImageReplacesTheInitialSizeAndFormat) {
  Texture2D t(2048, 1024, TextureFormat::ETC2_RGB);
  EXPECT_TRUE(t.Pixels().empty()) << "a compressed format keeps no pixels";
  ASSERT_TRUE(t.LoadImage(MakePng(8, 4, 3)));
  EXPECT_EQ(t.Width(), 8);
  EXPECT_EQ(t.Height(), 4);
  EXPECT_EQ(t.Format(), TextureFormat::RGB24);
  EXPECT_TRUE(t.IsReadable());

  Texture2D hidden(4, 4);
  ASSERT_TRUE(hidden.LoadImage(MakePng(3, 3, 4), /*markNonReadable=*/true));
  EXPECT_EQ(hidden.Width(), 3);
  EXPECT_FALSE(hidden.IsReadable());
  EXPECT_TRUE(hidden.Pixels().empty());
  EXPECT_EQ(hidden.GetPixel32(0, 0).a, 0);
}

TEST(Texture2DTest, RefusesWhatIsNoImageAndLeavesTheTextureAsItWas) {
  // A PNG header claiming 20000 x 20000 pixels: refused from the header, before any pixel is allocated.
  std::vector<std::uint8_t> huge = MakePng(1, 1, 4);
  huge[16] = 0x00, huge[17] = 0x00, huge[18] = 0x4E, huge[19] = 0x20;  // IHDR width
  huge[20] = 0x00, huge[21] = 0x00, huge[22] = 0x4E, huge[23] = 0x20;  // IHDR height
  const std::vector<std::vector<std::uint8_t>> bad = {
      {}, {0x89, 'P', 'N', 'G'}, huge, std::vector<std::uint8_t>(64, 0x42)};
  for (const auto& bytes : bad) {
    Texture2D t(2, 2);
    EXPECT_FALSE(t.LoadImage(bytes));
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Format(), TextureFormat::RGBA32);
    EXPECT_EQ(t.Pixels().size(), 16u);
    EXPECT_THROW(Texture2D::Decode(bytes, "bad"), FormatError);
  }
  EXPECT_THROW(Texture2D(0, 4), ArgumentError);
  EXPECT_THROW(Texture2D(Texture2D::kMaxSize + 1, 4), ArgumentError);
}

TEST(Texture2DTest, PixelWritesKeepEachFormatsByteOrderUntilApplied) {
  struct Case {
    TextureFormat format;
    std::vector<std::uint8_t> bytes;  // of the colour (red 10, green 20, blue 30, alpha 40)
  };
  const Case cases[] = {
      {TextureFormat::RGBA32, {10, 20, 30, 40}},
      {TextureFormat::ARGB32, {40, 10, 20, 30}},
      {TextureFormat::BGRA32, {30, 20, 10, 40}},
      {TextureFormat::RGB24, {10, 20, 30}},
      {TextureFormat::Alpha8, {40}},
      {TextureFormat::R8, {10}},
  };
  for (const Case& c : cases) {
    Texture2D t(2, 1, c.format);
    EXPECT_FALSE(t.HasUnappliedChanges());
    t.SetPixel32(1, 0, Color32(10, 20, 30, 40));
    EXPECT_TRUE(t.HasUnappliedChanges());
    const std::vector<std::uint8_t> second(t.Pixels().begin() + static_cast<std::ptrdiff_t>(c.bytes.size()),
                                           t.Pixels().end());
    EXPECT_EQ(second, c.bytes) << static_cast<int>(c.format);
    t.Apply();
    EXPECT_FALSE(t.HasUnappliedChanges());
  }
  Texture2D argb(1, 1, TextureFormat::ARGB32);
  argb.SetPixel32(0, 0, Color32(1, 2, 3, 4));
  EXPECT_EQ(argb.GetPixel32(0, 0), Color32(1, 2, 3, 4));
  argb.SetPixel32(5, 0, Color32(9, 9, 9, 9));  // outside: ignored
  EXPECT_EQ(argb.GetPixel32(0, 0), Color32(1, 2, 3, 4));

  Texture2D compressed(4, 4, TextureFormat::DXT1);
  compressed.SetPixel(0, 0, Color::White);
  EXPECT_FALSE(compressed.HasUnappliedChanges());
  EXPECT_TRUE(compressed.Pixels().empty());
}

TEST(Texture2DTest, BilinearSamplesMixThePixelCentresAroundThePosition) {
  Texture2D t(2, 2, TextureFormat::RGBA32);
  t.SetPixels(std::vector<Color>{Color(0, 0, 0, 1), Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(1, 1, 0, 1)});
  EXPECT_EQ(t.GetPixels()[3], Color(1, 1, 0, 1));
  EXPECT_EQ(t.GetPixelBilinear(0.25f, 0.25f), Color(0, 0, 0, 1));  // the first pixel's centre
  EXPECT_EQ(t.GetPixelBilinear(0.5f, 0.25f), Color(0.5f, 0, 0, 1));
  EXPECT_EQ(t.GetPixelBilinear(0.5f, 0.5f), Color(0.5f, 0.5f, 0, 1));
  EXPECT_EQ(t.GetPixelBilinear(-3.0f, 9.0f), Color(0, 1, 0, 1));  // past the edges: the edge pixels
  t.SetPixels(std::vector<Color>{Color::White});                  // not one per pixel: nothing
  EXPECT_EQ(t.GetPixel(0, 0), Color(0, 0, 0, 1));
  t.Fill(Color::Blue);
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(0, 0, 255, 255));
}

// Raw data counts rows from the bottom; every other pixel access from the top.
TEST(Texture2DTest, RawDataRunsFromTheBottomRowAndMustFillTheTextureExactly) {
  // Raw row 0 (the bottom row) is 1 2 3 4 5 6, raw row 1 (the top row) 7 8 9 10 11 12.
  const std::vector<std::uint8_t> raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Texture2D t(2, 2, TextureFormat::RGB24);
  ASSERT_TRUE(t.LoadRawTextureData(raw));
  EXPECT_TRUE(t.HasUnappliedChanges());
  EXPECT_EQ(t.GetPixel32(0, 0), Color32(7, 8, 9, 255)) << "the top row is the last raw row";
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(4, 5, 6, 255));
  EXPECT_EQ(t.GetRawTextureData(), raw);

  // A decoded image: its raw data starts with the image's bottom row.
  const auto png = MakePng(3, 2, 4, [](int x, int y, int c) { return 100 * y + 10 * x + c; });
  const std::vector<std::uint8_t> bottomFirst = {100, 101, 102, 103, 110, 111, 112, 113, 120, 121, 122, 123,
                                                 0,   1,   2,   3,   10,  11,  12,  13,  20,  21,  22,  23};
  EXPECT_EQ(Texture2D::Decode(png, "test")->GetRawTextureData(), bottomFirst);

  LogCapture log;
  for (std::size_t size : {0u, 11u, 13u, 24u}) {
    std::vector<std::uint8_t> wrong(size, 99);
    EXPECT_FALSE(t.LoadRawTextureData(wrong)) << size;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 4u);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "raw data of 11 bytes for 2 by 2 pixels of 3 bytes each (12 expected)"));
  EXPECT_EQ(t.GetRawTextureData(), raw) << "a refused load leaves the pixels";

  Texture2D dxt(4, 4, TextureFormat::DXT1);
  EXPECT_FALSE(dxt.LoadRawTextureData(std::vector<std::uint8_t>(8)));
  EXPECT_TRUE(dxt.GetRawTextureData().empty());
  Texture2D hidden(2, 2);
  ASSERT_TRUE(hidden.LoadImage(MakePng(2, 2, 4), /*markNonReadable=*/true));
  EXPECT_FALSE(hidden.LoadRawTextureData(std::vector<std::uint8_t>(16)));
  EXPECT_TRUE(hidden.GetRawTextureData().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be loaded into a compressed texture"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be loaded into a non-readable texture"));
}

}  // namespace
}  // namespace engine
