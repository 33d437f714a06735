#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"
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

}  // namespace
}  // namespace engine
