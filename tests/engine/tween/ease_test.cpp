/*
 * Checks the easing function at and beyond both ends of every curve up to InOutBounce, then at
 * chosen points inside.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndKeepsItsShape) {
  // The loop relies on consecutive values with InOutBounce as the last; a curve added after it
  // would not be covered.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const auto ease = static_cast<Ease>(e);
    EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << e;
    EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f) << e;
    EXPECT_EQ(EaseValue(ease, -3.0f), 0.0f) << e;
    EXPECT_EQ(EaseValue(ease, 2.0f), 1.0f) << e;
  }
  struct Case {
    Ease ease;
    float t, value;
  };
  // Examples: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and InExpo at 0.5 is 2^(10 * (0.5 - 1)) =
  // 2^-5 = 0.03125. The value 99 names no curve and is expected to act as linear.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 1.0f / 3, 1 - 0.8660254f},
      {Ease::OutSine, 1.0f / 3, 0.5f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutBounce, 1 / 2.75f, 1.0f},
      {Ease::InOutBounce, 0.5f, 0.5f},
      {static_cast<Ease>(99), 0.4f, 0.4f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
  // Back and elastic curves leave 0..1 on the way.
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
}

}  // namespace
}  // namespace engine
