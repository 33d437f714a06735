/*
 * Checks how image sizes become separate rectangles in one atlas, given as fractions of its sides,
 * and checks the double-precision rectangle type as well. Rounding to powers of two, the growth
 * step and the cutting of tree nodes are tried alone; later cases run whole packings. There the
 * sizes are padded, laid out, shrunk when they pass the maximum and, when an image then falls
 * below the master size, laid out again one recursion deeper. Where the returned rectangles don't
 * show the path taken, the tests read it from captured log entries, so the wording of those
 * entries matters here.
 */
#include "baking/atlas/kx_texture_packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baking/atlas/d_rect.h"
#include "engine/log/log.h"

namespace {

using engine::LogLevel;
using engine::Rect;
using engine::Vector2;
using Quillmore::Vorn::Core::DRect;
using Quillmore::Vorn::Core::KXLogLevel;
using Quillmore::Vorn::Core::KXTexturePacker;

// Counts entries, not occurrences: the comparison adds 0 or 1 for an entry, however often the text
// stands in it. The redo test uses the count to tell one run from two.
std::size_t CountContaining(const engine::LogCapture& log, const std::string& text) {
  std::size_t n = 0;
  for (const auto& e : log.Entries()) n += e.message.find(text) != std::string::npos;
  return n;
}

TEST(KXTexturePackerTest, PowerOfTwoHelpersAndGrowth) {
  // The result is never under 2, so 1, 0 and negative input all give 2. An exact power stays as it
  // is, and 65 goes up to 128.
  const std::pair<float, int> ceil[] = {{1, 2}, {0, 2}, {-5, 2}, {3, 4}, {64, 64}, {65, 128}, {1024, 1024}};
  for (auto [x, want] : ceil) EXPECT_EQ(KXTexturePacker::CeilToNearestPowerOfTwo(x), want) << x;
  // Nearest is meant by ratio, not by distance: the switch from 128 to 256 lies at 128·√2, about
  // 181.02, so 181 goes down and 182 up. Likewise 4·√2 is about 5.66, which parts 5 from 6.
  const std::pair<float, int> round[] = {{181, 128}, {182, 256}, {5, 4}, {6, 8}, {1, 2}, {64, 64}};
  for (auto [x, want] : round) EXPECT_EQ(KXTexturePacker::RoundToNearestPositivePowerOfTwo(x), want) << x;

  KXTexturePacker packer;
  // In power-of-two mode the side doubles and the step of 9 plays no part while the side is below
  // the maximum.
  EXPECT_EQ(packer.StepWidthHeight(64, 9, 2048), 128);
  EXPECT_EQ(packer.StepWidthHeight(2048, 9, 2048), 2057);  // past the maximum: by the step
  packer.doPowerOfTwoTextures = false;
  EXPECT_EQ(packer.StepWidthHeight(100, 15, 110), 110);  // the step would pass the maximum: the maximum
  EXPECT_EQ(packer.StepWidthHeight(110, 15, 110), 125);
  EXPECT_EQ(packer.StepWidthHeight(50, 15, 110), 65);
}

TEST(KXTexturePackerTest, NodesCutAlongTheLongerRemainder) {
  KXTexturePacker::Node root;
  // Placing a (4 by 6) leaves 6 free in width and 4 in height, so the cut runs down the full
  // height: a strip 4 wide with a at its top, and a strip 6 by 10 starting at x=4. What remains
  // below a is 4 by 4, starting at y=6.
  root.r = KXTexturePacker::PixRect(0, 0, 10, 10);
  auto a = std::make_shared<KXTexturePacker::Image>(0, 4, 6, 0, 0, 0);
  auto b = std::make_shared<KXTexturePacker::Image>(1, 6, 10, 0, 0, 0);
  auto c = std::make_shared<KXTexturePacker::Image>(2, 1, 1, 0, 0, 0);
  KXTexturePacker::Node* na = root.Insert(a, 0);
  ASSERT_NE(na, nullptr);
  EXPECT_EQ(na->r.x, 0);
  EXPECT_EQ(na->r.y, 0);
  KXTexturePacker::Node* nb = root.Insert(b, 0);  // the strip right of the cut is exactly its size
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(nb->r.x, 4);
  EXPECT_EQ(nb->r.w, 6);
  EXPECT_NE(root.Insert(c, 0), nullptr);  // below the first one
  // A 4 by 4 image would have fitted below a, but c has already taken a corner of that space. A
  // full tree answers with null and leaves it to the caller to try a larger root.
  EXPECT_EQ(root.Insert(std::make_shared<KXTexturePacker::Image>(3, 4, 4, 0, 0, 0), 0), nullptr);

  std::vector<std::shared_ptr<KXTexturePacker::Image>> flat;
  // The positions of the images are read only after this call; before it the test looks at the
  // nodes' own rectangles.
  KXTexturePacker::flattenTree(&root, flat);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(c->x, 0);
  EXPECT_EQ(c->y, 6);
  int ex = 0, ey = 0;
  // The extent is the far edge of the placed images: b starts at x=4, is 6 wide and 10 high, so it
  // reaches 10 both ways.
  KXTexturePacker::GetExtent(&root, ex, ey);
  EXPECT_EQ(ex, 10);
  EXPECT_EQ(ey, 10);

  // Padded sizes, never below the minimums.
  const KXTexturePacker::Image padded(0, 100, 0, 1, 2, 7);
  // Padding counts on both sides: 100 + 2·1 = 102, above the minimum of 2. The height 0 + 2·1 = 2
  // is below its minimum and is raised to 7.
  EXPECT_EQ(padded.w, 102);
  EXPECT_EQ(padded.h, 7);
}

TEST(KXTexturePackerTest, OneImageFitsTheNarrowestPowerOfTwoAtlas) {
  KXTexturePacker packer;
  int w = 0, h = 0;
  // Padded to 102 by 52, the image needs the next powers of two, 128 by 64.
  const auto rects = packer.GetRects({{100, 50}}, 2048, 1, w, h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  ASSERT_EQ(rects.size(), 1u);
  // The padding is left out of the rectangle: it starts one pixel in, at 1/128 and 1/64, and spans
  // 100/128 and 50/64.
  EXPECT_EQ(rects[0], Rect(0.0078125f, 0.015625f, 0.78125f, 0.78125f));
  // Every later height scores the same: the layout found at the first height stays.
  ASSERT_TRUE(packer.bestRoot);
  EXPECT_EQ(packer.bestRoot->root->r.h, 64);
  EXPECT_EQ(packer.bestRoot->root->r.w, 128);

  KXTexturePacker zero;
  const auto tiny = zero.GetRects({{0, 0}}, 2048, 0, w, h);  // the minimum size 2·padding + 2
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(tiny[0], Rect(0, 0, 1, 1));
}

TEST(KXTexturePackerTest, PowerOfTwoAtlasSidesStayWithinHalfOfEachOther) {
  KXTexturePacker packer;
  int w = 0, h = 0;
  // A height of 128 would hold the image, but it is raised to 512, half the width.
  const auto rects = packer.GetRects({{1022, 126}}, 2048, 1, w, h);  // padded 1024 by 128
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 512);
  ASSERT_EQ(rects.size(), 1u);
  // The fraction must be taken from the final height. Dividing by the 128 of the layout would give
  // a rectangle four times too high.
  EXPECT_FLOAT_EQ(rects[0].height, 126.0f / 512.0f);
}

TEST(KXTexturePackerTest, ManyImagesComeBackInInputOrderWithoutOverlapping) {
  std::vector<Vector2> sizes;
  // The multipliers scatter the sizes the same way on each run, with widths from 8 to 127 and
  // heights from 8 to 97, so a failure can be repeated.
  for (int i = 0; i < 40; ++i)
    sizes.emplace_back(static_cast<float>(8 + (i * 37) % 120), static_cast<float>(8 + (i * 53) % 90));
  for (bool powerOfTwo : {true, false}) {
    KXTexturePacker packer;
    packer.doPowerOfTwoTextures = powerOfTwo;
    int w = 0, h = 0;
    const auto rects = packer.GetRects(sizes, 4096, 2, w, h);
    ASSERT_EQ(rects.size(), sizes.size());
    if (powerOfTwo) {
      // Clearing the lowest set bit leaves 0 only if there was just one, which is the test for a
      // power of two.
      EXPECT_EQ(w & (w - 1), 0);
      EXPECT_EQ(h & (h - 1), 0);
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const Rect& r = rects[i];
      // Each rectangle keeps its own size inside its padded cell, in input order.
      EXPECT_NEAR(r.width * static_cast<float>(w), sizes[i].x, 1e-3f) << i;
      EXPECT_NEAR(r.height * static_cast<float>(h), sizes[i].y, 1e-3f) << i;
      EXPECT_GE(r.x, 0.0f);
      EXPECT_GE(r.y, 0.0f);
      EXPECT_LE(r.xMax(), 1.0f);
      EXPECT_LE(r.yMax(), 1.0f);
      // Comparing with the earlier rectangles alone covers each pair once.
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(r.Overlaps(rects[j])) << i << " " << j;
    }
  }
}

TEST(KXTexturePackerTest, FreeSizesStartFromTheWidestImage) {
  KXTexturePacker packer;
  packer.doPowerOfTwoTextures = false;
  packer.LOG_LEVEL = KXLogLevel::trace;
  engine::LogCapture log;
  int w = 0, h = 0;
  const auto rects = packer._GetRects({{100, 10}, {10, 10}}, 2048, 0, 0, 0, 0, 0, w, h, 0);
  // Area 1100, square root 33: the start is 100 wide and max(ceil(1100 / 100), 10) high.
  const auto first = std::find_if(log.Entries().begin(), log.Entries().end(), [](const engine::LogEntry& e) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return e.message.rfind("Probing", 0) == 0;
  });
  // Has to be fatal, since the next line dereferences the iterator.
  ASSERT_NE(first, log.Entries().end());
  EXPECT_EQ(first->message, "Probing h=11 w=100");
  EXPECT_TRUE(log.Contains("Using width Comparer"));
  // The atlas is cut to what the layout uses, not to the size probed: side by side the images take
  // 100 + 10 = 110 in width and 10 in height, though the first probe was 100 by 11.
  EXPECT_EQ(w, 110);
  EXPECT_EQ(h, 10);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[1], Rect(100.0f / 110.0f, 0, 10.0f / 110.0f, 1));
}

TEST(KXTexturePackerTest, AnOverwideLayoutIsShrunkAndRedoneWithLargerMinimums) {
  KXTexturePacker packer;
  packer.doPowerOfTwoTextures = false;
  packer.LOG_LEVEL = KXLogLevel::debug;
  engine::LogCapture log;
  int w = 0, h = 0;
  // The layout is 3010 wide; shrunk to 2048 the small image would fall under the master size 8.
  const auto rects = packer._GetRects({{3000, 10}, {10, 10}}, 2048, 0, 8, 8, 8, 8, w, h, 0);
  // At 2048/3010, about 0.68, the small image would be 6.8 wide, under 8. The minimum width
  // becomes 8/0.68 rounded up, 12, and the layout is redone 3012 wide. The height is not shrunk,
  // so its minimum stays 8.
  EXPECT_EQ(CountContaining(log, "==================== REDOING PACKING ================"), 1u);
  EXPECT_TRUE(log.Contains(
      "minImageSizeX=12, minImageSizeY=8, masterImageSizeX=8, masterImageSizeY=8, recursionDepth=1"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Packing exceeded atlas width shrinking to 0.68"));
  // The redo is a nested call that logs its own end, hence two entries for one outer call.
  EXPECT_EQ(CountContaining(log, "Done GetRects"), 2u);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 10);
  ASSERT_EQ(rects.size(), 2u);
  // Left and right edges scale and truncate apart; the small image keeps at least the master size.
  const float t = 2048.0f / 3012.0f;
  EXPECT_EQ(rects[0], Rect(0, 0, static_cast<float>(static_cast<int>(t * 3000.0f)) / 2048.0f, 1));
  EXPECT_GE(rects[1].width * 2048.0f, 8.0f);
  EXPECT_LE(rects[1].xMax(), 1.0f);
  EXPECT_FALSE(rects[0].Overlaps(rects[1]));
}

TEST(KXTexturePackerTest, FailuresGiveAnEmptyResultAndNoAtlas) {
  KXTexturePacker packer;
  packer.LOG_LEVEL = KXLogLevel::debug;
  engine::LogCapture log;
  // Starting from 5 shows that a failed call writes zeros to the sizes instead of leaving them
  // alone.
  int w = 5, h = 5;
  // One small image would fit easily, so the depth of 11 alone causes the failure.
  EXPECT_TRUE(packer._GetRects({{10, 10}}, 2048, 0, 2, 2, 2, 2, w, h, 11).empty());
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Maximum recursion depth reached. Couldn't find packing for these textures."));
  EXPECT_FALSE(log.Contains("Done GetRects"));

  // A layout that shrinking always makes too small, with no minimum to raise, gives up after ten redos.
  log.Clear();
  KXTexturePacker stuck;
  stuck.doPowerOfTwoTextures = false;
  // With a minimum of 0, dividing by the scale gives 0 again, so each redo meets the same layout
  // until the depth limit ends it.
  EXPECT_TRUE(stuck._GetRects({{3000, 10}, {10, 10}}, 2048, 0, 0, 0, 8, 8, w, h, 0).empty());
  EXPECT_EQ(w, 0);
  // The error is logged once, at the deepest call; the calls above it pass the empty result up
  // without adding their own.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);

  // Nothing to pack: no atlas, without an error.
  log.Clear();
  KXTexturePacker empty;
  w = h = 5;
  EXPECT_TRUE(empty.GetRects({}, 2048, 1, w, h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  // Sizes no texture has (negative, not a number) are packed as empty ones.
  KXTexturePacker odd;
  const auto rects = odd.GetRects({{-4, std::numeric_limits<float>::quiet_NaN()}}, 64, 0, w, h);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
}

TEST(KXTexturePackerTest, ATextureOfTheLargestSizeIsShrunkIntoTheMaximumAtlas) {
  KXTexturePacker packer;
  engine::LogCapture log;
  int w = 0, h = 0;
  // Padding makes the large image 16386 on a side, over the maximum both ways, so width and height
  // are each shrunk. That is a warning and still gives a usable result.
  const auto rects = packer.GetRects({{16384, 16384}, {16, 16}}, 8192, 1, w, h);
  EXPECT_EQ(w, 8192);
  EXPECT_EQ(h, 8192);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Packing exceeded atlas width shrinking to "));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Packing exceeded atlas height shrinking to "));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_GT(rects[0].width, 0.99f);
  EXPECT_FALSE(rects[0].Overlaps(rects[1]));
  for (const Rect& r : rects) {
    EXPECT_GE(r.x, 0.0f);
    // The far edge is a sum of two rounded floats, so it may pass 1 by a rounding error.
    EXPECT_LE(r.xMax(), 1.0f + 1e-6f);
    EXPECT_LE(r.yMax(), 1.0f + 1e-6f);
  }
}

TEST(KXTexturePackerTest, ScoresAndComparers) {
  KXTexturePacker::ProbeResult r;
  // With true, fitting adds 2 to the fifth argument: 2 + 0.5. With false, it adds only 1 to a base
  // of 1.25, which equals twice the fifth argument plus the sixth.
  r.Set(10, 10, nullptr, true, 0.5f, 0.25f);
  EXPECT_FLOAT_EQ(r.GetScore(true), 2.5f);
  EXPECT_FLOAT_EQ(r.GetScore(false), 2.25f);
  r.fitsInMaxSize = false;
  EXPECT_FLOAT_EQ(r.GetScore(true), 0.5f);
  EXPECT_FLOAT_EQ(r.GetScore(false), 1.25f);

  // A negative result puts the first argument ahead. The size comparers put larger images first
  // (height 8 before 3, width 8 before 2, area 24 before 16), while the ID comparer puts the lower
  // number first.
  const KXTexturePacker::Image tall(0, 2, 8, 0, 0, 0), wide(1, 8, 3, 0, 0, 0);
  EXPECT_LT(KXTexturePacker::ImageHeightComparer().Compare(tall, wide), 0);
  EXPECT_LT(KXTexturePacker::ImageWidthComparer().Compare(wide, tall), 0);
  EXPECT_LT(KXTexturePacker::ImageAreaComparer().Compare(wide, tall), 0);
  EXPECT_LT(KXTexturePacker::ImgIDComparer().Compare(tall, wide), 0);
  EXPECT_EQ(KXTexturePacker::ImageHeightComparer().Compare(tall, tall), 0);

  const auto tex = KXTexturePacker::createFilledTex(engine::Color::Red, 3, 2);
  EXPECT_EQ(tex->Width(), 3);
  // The last pixel of a 3 by 2 texture, so the fill must have reached the far corner.
  EXPECT_EQ(tex->GetPixel32(2, 1), engine::Color32(255, 0, 0, 255));
  EXPECT_FALSE(tex->HasUnappliedChanges());
}

TEST(DRectTest, EdgesSizesTextAndEquality) {
  const DRect r(0.5, 0.25, 2.0, 3.0);
  EXPECT_EQ(r.size(), Vector2(2, 3));
  EXPECT_EQ(r.max(), Vector2(2.5f, 3.25f));
  EXPECT_EQ(r.min(), Vector2(0.5f, 0.25f));
  EXPECT_EQ(r.ToString(), "(x=0.50000,y=0.25000,w=2.00000,h=3.00000)");
  EXPECT_TRUE(r.Encloses(r));  // shared edges count as inside
  EXPECT_TRUE(r.Encloses(DRect(0.5, 0.25, 0.0, 0.0)));
  EXPECT_TRUE(r.Encloses(DRect(1.0, 1.0, 1.5, 2.25)));
  // The right edge is 2.5000001 against 2.5. In single precision the sum would round to 2.5 and
  // the rectangle would count as inside.
  EXPECT_FALSE(r.Encloses(DRect(1.0, 1.0, 1.5000001, 1.0)));
  EXPECT_FALSE(r.Encloses(DRect(0.4, 1.0, 0.5, 1.0)));
  EXPECT_FALSE(r.Encloses(DRect(1.0, 0.0, 0.5, 1.0)));

  const DRect tiling(Vector2(0.1f, 0.2f), Vector2(2, 4));
  // Widening keeps the float's value, which is not the double 0.1; comparing with a plain 0.1
  // would fail.
  EXPECT_EQ(tiling.x, static_cast<double>(0.1f));
  EXPECT_EQ(tiling.height, 4.0);
  EXPECT_EQ(DRect(Rect(1, 2, 3, 4)), DRect(1.0, 2.0, 3.0, 4.0));
  // Equality is exact and in double precision: as floats, both heights would be 4.
  EXPECT_NE(DRect(1.0, 2.0, 3.0, 4.0), DRect(1.0, 2.0, 3.0, 4.0000001));
  EXPECT_EQ(DRect(1.0, 2.0, 3.0, 4.0).GetHashCode(), DRect(1.0, 2.0, 3.0, 4.0).GetHashCode());
  EXPECT_EQ(DRect(0.1, 0.2, 0.3, 0.4).GetRect(), Rect(0.1f, 0.2f, 0.3f, 0.4f));
}

}  // namespace
