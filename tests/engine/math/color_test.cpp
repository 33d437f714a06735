/*
 * Pins down the conversion between float colours and byte colours, then colour arithmetic and the
 * text forms. Floats are clamped and rounded on the way to bytes, but arithmetic on float colours
 * leaves components outside 0 to 1 as they are. Most comparisons are exact, so a change in
 * rounding shows up at once.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

TEST(ColorTest, FloatToByteClampsScalesAndRoundsHalvesToEven) {
  // Ties go to the even byte, so 1.5 and 2.5 both give 2. Values outside 0 to 1 clamp, and NaN
  // becomes 0.
  struct Case {
    float component;
    int byte;
  };
  // (k + 0.5) / 255 times 255 is exactly k + 0.5 in float, so these hit the tie.
  const Case cases[] = {
      {0.5f / 255.0f, 0},
      {1.5f / 255.0f, 2},
      {2.5f / 255.0f, 2},
      {0.5f, 128},  // 127.5 -> 128
      {254.5f / 255.0f, 254},
      {0.0f, 0},
      {1.0f, 255},
      {0.2f, 51},
      {-0.5f, 0},
      {1.5f, 255},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    const Color32 converted(Color(c.component, c.component, c.component, c.component));
    EXPECT_EQ(converted.r, c.byte) << c.component;
    EXPECT_EQ(converted.a, c.byte) << c.component;
  }
}

TEST(ColorTest, EveryByteSurvivesTheRoundTripThroughFloat) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    const Color32 original(byte, byte, 255, byte);
    const Color asFloat(original);
    EXPECT_EQ(asFloat.r, value / 255.0f);
    EXPECT_EQ(Color32(asFloat), original) << value;
  }
  EXPECT_EQ(Color(Color32(255, 0, 51, 255)).b, 0.2f);
}

TEST(ColorTest, ArithmeticAndInterpolation) {
  EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 0.25f), Color(0.25f, 0.25f, 0.25f, 1.0f));
  EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 2.0f), Color::White);  // t clamped
  // Each component, alpha included, runs past the end value: 0 + 2 * 0.5 = 1.
  EXPECT_EQ(Color::LerpUnclamped(Color::Clear, Color(0.5f, 0.5f, 0.5f, 0.5f), 2.0f),
            Color(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(Color(0.5f, 1.0f, 0.2f, 1.0f) * Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.25f, 0.5f, 0.1f, 0.5f));
  EXPECT_EQ(Color::Red + Color::Green, Color(1.0f, 1.0f, 0.0f, 2.0f));  // not clamped
  // The weights 0.299, 0.587 and 0.114 add up to 1, so white keeps full brightness.
  EXPECT_FLOAT_EQ(Color::White.Grayscale(), 1.0f);
  EXPECT_FLOAT_EQ(Color(1.0f, 0.0f, 0.0f).Grayscale(), 0.299f);
  EXPECT_FLOAT_EQ(Color(0.2f, 0.4f, 0.6f).Grayscale(), 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f);
  EXPECT_EQ(Color::Grey, Color::Gray);
  EXPECT_EQ(Color::Clear.a, 0.0f);
}

TEST(ColorTest, ToStringShowsComponents) {
  EXPECT_EQ(Color(1.0f, 0.5f, 0.0f, 0.25f).ToString(), "RGBA(1.000, 0.500, 0.000, 0.250)");
  EXPECT_EQ(Color32(255, 128, 0, 64).ToString(), "RGBA(255, 128, 0, 64)");
}

}  // namespace
}  // namespace engine
