#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// A state whose next raw output is exactly `output`: with x = 0 the step gives w ^ (w >> 19), which
// w = output ^ (output >> 19) inverts.
Random::State StateGiving(std::uint32_t output) {
  return {0u, 1u, 2u, output ^ (output >> 19)};
}

TEST(RandomTest, FollowsTheDocumentedXorshift128) {
  Random random(42);
  EXPECT_EQ(random.GetState(), (Random::State{0x2au, 0xb93c8a93u, 0x49105700u, 0xf3015301u}));
  const std::uint32_t expected[] = {0xf3001c1bu, 0xae3578fau, 0x6556926bu, 0x9c365c9bu};
  for (std::uint32_t value : expected) EXPECT_EQ(random.NextUInt(), value);

  Random negative(-1);
  EXPECT_EQ(negative.NextUInt(), 0x0695a888u);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  auto draw = [](Random& random) {
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(static_cast<float>(random.Range(0, 1000)));
      values.push_back(random.Range(-5.0f, 5.0f));
      values.push_back(random.InsideUnitSphere().x);
    }
    return values;
  };
  Random a(1234), b(1234), c(1235);
  const std::vector<float> first = draw(a);
  EXPECT_EQ(first, draw(b));
  EXPECT_NE(first, draw(c));
  a.InitState(1234);  // re-seeding restarts the sequence
  EXPECT_EQ(first, draw(a));

  Random::Shared().InitState(7);
  const std::vector<float> shared = draw(Random::Shared());
  Random seven(7);
  EXPECT_EQ(shared, draw(seven));
}

TEST(RandomTest, SavedStateResumesTheSequence) {
  Random random(99);
  random.NextUInt();
  const Random::State saved = random.GetState();
  const std::uint32_t next = random.NextUInt();
  random.SetState(saved);
  EXPECT_EQ(random.NextUInt(), next);
  EXPECT_THROW(random.SetState(Random::State{}), std::invalid_argument);  // would stick at 0 forever
}

TEST(RandomTest, IntegerRangeNeverReachesMax) {
  struct Case {
    int min, max;
    int atLowest, atHighest;  // for the smallest and the largest raw output
  };
  const Case cases[] = {
      {0, 10, 0, 9}, {-5, -4, -5, -5}, {-3, 3, -3, 2}, {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
      {7, 7, 7, 7},  {10, 0, 10, 10},  // empty: min
  };
  Random random(0);
  for (const Case& c : cases) {
    random.SetState(StateGiving(0u));
    EXPECT_EQ(random.Range(c.min, c.max), c.atLowest) << c.min << ".." << c.max;
    random.SetState(StateGiving(0xffffffffu));
    EXPECT_EQ(random.Range(c.min, c.max), c.atHighest) << c.min << ".." << c.max;
  }
}

TEST(RandomTest, FloatRangeAndValueIncludeBothBounds) {
  struct Case {
    float min, max;
  };
  // Exact even where min + (max - min) would round off max: for (-0.3, 0.1) it lands a step below.
  const Case cases[] = {{0.0f, 1.0f}, {2.5f, 7.5f}, {-0.3f, 0.1f}, {-3.3f, 1e6f}, {5.0f, -1.0f}};
  Random random(0);
  for (const Case& c : cases) {
    random.SetState(StateGiving(0u));
    EXPECT_EQ(random.Range(c.min, c.max), c.min);
    random.SetState(StateGiving(0xffffffffu));
    EXPECT_EQ(random.Range(c.min, c.max), c.max);
  }
  random.SetState(StateGiving(0u));
  EXPECT_EQ(random.Value(), 0.0f);
  random.SetState(StateGiving(0xfffffe00u));  // the lowest output whose top 23 bits are all set
  EXPECT_EQ(random.Value(), 1.0f);
  random.SetState(StateGiving(0xfffffdffu));
  EXPECT_LT(random.Value(), 1.0f);
}

TEST(RandomTest, FloatRangeStaysInsideItsBounds) {
  Random random(2024);
  for (int i = 0; i < 10000; ++i) {
    const float value = random.Range(0.1f, 0.1000001f);  // neighbouring floats: rounding must not escape
    ASSERT_GE(value, 0.1f);
    ASSERT_LE(value, 0.1000001f);
  }
}

TEST(RandomTest, GeometricDrawsStayInTheirShapesAndSpreadEvenly) {
  Random random(5);
  Vector3 sphereSum, surfaceSum;
  Vector2 circleSum;
  int innerHalfOfCircle = 0;
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    const Vector2 inCircle = random.InsideUnitCircle();
    const Vector3 inSphere = random.InsideUnitSphere();
    const Vector3 onSphere = random.OnUnitSphere();
    ASSERT_LE(inCircle.Magnitude(), 1.0f + 1e-6f);
    ASSERT_LE(inSphere.Magnitude(), 1.0f + 1e-6f);
    ASSERT_NEAR(onSphere.Magnitude(), 1.0f, 1e-6f);
    circleSum += inCircle;
    sphereSum += inSphere;
    surfaceSum += onSphere;
    if (inCircle.SqrMagnitude() < 0.5f) ++innerHalfOfCircle;
  }
  // Centred, and uniform over the area: the inner disc of half the area holds half the points.
  EXPECT_LT((circleSum / count).Magnitude(), 0.02f);
  EXPECT_LT((sphereSum / count).Magnitude(), 0.02f);
  EXPECT_LT((surfaceSum / count).Magnitude(), 0.02f);
  EXPECT_NEAR(innerHalfOfCircle / static_cast<float>(count), 0.5f, 0.02f);
}

}  // namespace
}  // namespace engine
