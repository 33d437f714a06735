/*
 * Fixes the numeric behaviour of the Math helpers at their edges: ties, overflow, NaN, negative
 * input and zero elapsed time. Most tests are tables of inputs and expected results, with the
 * input streamed into the failure message. The SmoothDamp tests differ in that they carry a
 * velocity from call to call, as a frame loop would.
 */
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(MathTest, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    float value;
    float rounded;
  };
  // The inputs next to 2.5 are its float neighbours, so only an exact tie goes to the even side.
  // 8388607.5 is the largest float that still has a fraction.
  const Case cases[] = {
      {0.5f, 0.0f},
      {1.5f, 2.0f},
      {2.5f, 2.0f},
      {3.5f, 4.0f},
      {-0.5f, 0.0f},
      {-1.5f, -2.0f},
      {-2.5f, -2.0f},
      {-3.5f, -4.0f},
      {2.4999998f, 2.0f},
      {2.5000002f, 3.0f},
      {-2.6f, -3.0f},
      {7.0f, 7.0f},
      {0.0f, 0.0f},
      {8388607.5f, 8388608.0f},
      {16777216.0f, 16777216.0f},
  };
  for (const Case& c : cases) {
    // A result of -0.0 for -0.5 would pass as well, since it compares equal to 0.0.
    EXPECT_EQ(Math::Round(c.value), c.rounded) << c.value;
    EXPECT_EQ(Math::RoundToInt(c.value), static_cast<int>(c.rounded)) << c.value;
  }
}

TEST(MathTest, FloatToIntConversionsSaturateInsteadOfOverflowing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Casting a float outside the int range is undefined in C++, so 3e9, above INT_MAX at
  // 2147483647, has to be caught before the cast.
  EXPECT_EQ(Math::RoundToInt(3e9f), INT_MAX);
  EXPECT_EQ(Math::RoundToInt(-3e9f), INT_MIN);
  EXPECT_EQ(Math::FloorToInt(Math::Infinity), INT_MAX);
  EXPECT_EQ(Math::CeilToInt(-Math::Infinity), INT_MIN);
  EXPECT_EQ(Math::RoundToInt(nan), 0);
  EXPECT_EQ(Math::FloorToInt(nan), 0);
  EXPECT_TRUE(std::isnan(Math::Round(nan)));
  // Floor goes down to -1, where a plain cast would give 0.
  EXPECT_EQ(Math::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Math::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Math::CeilToInt(1.0001f), 2);
}

TEST(MathTest, DoublesFromDataTruncateAndNarrowSaturating) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Truncation drops the fraction towards zero, so 2147483647.5 and -2147483648.7 land exactly on
  // the int limits.
  const struct {
    double value;
    int truncated;
  } ints[] = {{1.9, 1},        {-1.9, -1},       {2147483647.5, INT_MAX},
              {1e30, INT_MAX}, {-1e30, INT_MIN}, {inf, INT_MAX},
              {-inf, INT_MIN}, {nan, 0},         {-2147483648.7, INT_MIN}};
  for (const auto& c : ints) EXPECT_EQ(Math::TruncToInt(c.value), c.truncated) << c.value;
  // Finite values too large for float stop at its largest finite value, while infinity stays
  // infinite.
  EXPECT_EQ(Math::Narrow(1e300), std::numeric_limits<float>::max());
  EXPECT_EQ(Math::Narrow(-1e300), std::numeric_limits<float>::lowest());
  EXPECT_EQ(Math::Narrow(0.25), 0.25f);
  EXPECT_EQ(Math::Narrow(inf), Math::Infinity);
  EXPECT_TRUE(std::isnan(Math::Narrow(nan)));
}

TEST(MathTest, ApproximatelyScalesItsToleranceWithTheMagnitude) {
  struct Case {
    float a, b;
    bool equal;
  };
  // At 1000000 a gap of about 0.9 passes and 2 fails, so the tolerance there lies between them.
  // Near zero the comparison is strict: 7 steps pass and 8 do not.
  const Case cases[] = {
      {1.0f, 1.0000001f, true},        // one float step
      {1.0f, 1.00001f, false},         // ten millionths apart
      {1000000.0f, 1000000.9f, true},  // tolerance grows with the magnitude
      {1000000.0f, 1000002.0f, false},
      {0.0f, Math::Epsilon, true},  // near zero the floor is 8 denormal steps
      {0.0f, Math::Epsilon * 7.0f, true},
      {0.0f, Math::Epsilon * 8.0f, false},
      {0.0f, 1e-30f, false},
      {-1.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Math::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(Math::Approximately(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
}

TEST(MathTest, AnglesWrapTheShortWayRound) {
  struct Case {
    float current, target, delta;
  };
  // Deltas lie above -180 and up to 180 inclusive: 180 stays, 181 becomes -179. From 720 to 30 the
  // raw difference is -690, and two full turns bring it to 30.
  const Case cases[] = {
      {350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f}, {0.0f, 181.0f, -179.0f},
      {720.0f, 30.0f, 30.0f}, {-90.0f, 90.0f, 180.0f}, {45.0f, -315.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Math::DeltaAngle(c.current, c.target), c.delta) << c.current << " -> " << c.target;
    // The result is not wrapped back into one turn: 350 to 10 ends at 370.
    EXPECT_FLOAT_EQ(Math::LerpAngle(c.current, c.target, 1.0f), c.current + c.delta);
  }
  EXPECT_FLOAT_EQ(Math::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Math::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);  // t clamped
}

TEST(MathTest, RepeatAndPingPongHandleNegativeTime) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // Repeat(-0.5, 2) wraps upwards to 1.5. PingPong has a period of twice the length, so -0.5 is
  // the same as 3.5, which is on the way back down at 0.5.
  const Case cases[] = {
      {0.5f, 2.0f, 0.5f, 0.5f}, {2.5f, 2.0f, 0.5f, 1.5f}, {-0.5f, 2.0f, 1.5f, 0.5f},
      {4.0f, 2.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 1.0f, 1.0f}, {-3.0f, 2.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Math::Repeat(c.t, c.length), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(Math::PingPong(c.t, c.length), c.pingPong) << c.t;
  }
}

TEST(MathTest, InterpolationClampsWhereItShould) {
  EXPECT_FLOAT_EQ(Math::Lerp(10.0f, 20.0f, 1.5f), 20.0f);
  EXPECT_FLOAT_EQ(Math::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
  EXPECT_FLOAT_EQ(Math::LerpUnclamped(10.0f, 20.0f, 1.5f), 25.0f);
  EXPECT_FLOAT_EQ(Math::InverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
  EXPECT_FLOAT_EQ(Math::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
  // Reversed bounds work too: (12.5 - 20) / (10 - 20) = 0.75.
  EXPECT_FLOAT_EQ(Math::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
  EXPECT_EQ(Math::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);  // no division by zero
  EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  // t * t * (3 - 2t) at 0.25 is 0.15625, times the range of 10.
  EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
  // Zero counts as positive, so the result is never 0.
  EXPECT_EQ(Math::Sign(0.0f), 1.0f);
  EXPECT_EQ(Math::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Math::Sign(-3.0f), -1.0f);
}

TEST(MathTest, MoveTowardsStopsAtTheTarget) {
  EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_FLOAT_EQ(Math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
  EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, -3.0f), -3.0f);  // a negative step moves away
}

TEST(MathTest, SmoothDampApproachesWithoutOvershootAndHonoursMaxSpeed) {
  float current = 0.0f;
  float velocity = 0.0f;
  float previous = current;
  for (int frame = 0; frame < 300; ++frame) {
    // velocity is read and updated by reference; the caller has to pass the same variable every
    // frame for the motion to stay smooth.
    current = Math::SmoothDamp(current, 10.0f, velocity, 0.5f, Math::Infinity, 1.0f / 60.0f);
    // ASSERT stops at the first bad frame, so one overshoot does not repeat through the remaining
    // frames.
    ASSERT_LE(current, 10.0f) << "frame " << frame;
    ASSERT_GE(current, previous) << "frame " << frame;
    previous = current;
  }
  EXPECT_NEAR(current, 10.0f, 1e-3f);
  EXPECT_NEAR(velocity, 0.0f, 1e-2f);

  // Capped at 2 units per second: one second of small steps covers at most about 2 units.
  current = 0.0f;
  velocity = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    current = Math::SmoothDamp(current, 100.0f, velocity, 0.1f, 2.0f, 1.0f / 60.0f);
  }
  // The lower bound shows that the motion really runs near the cap and does not merely stay below
  // it.
  EXPECT_GT(current, 1.5f);
  EXPECT_LT(current, 2.2f);

  // A large step lands on the target rather than past it, and comes to rest there.
  velocity = 50.0f;
  // At speed 50 a full second would carry the value far beyond the remaining 0.1. Velocity is
  // cleared too, or the next call would push past the target.
  EXPECT_EQ(Math::SmoothDamp(9.9f, 10.0f, velocity, 0.1f, Math::Infinity, 1.0f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(MathTest, SmoothDampWithoutElapsedTimeKeepsAFiniteVelocity) {
  float velocity = 0.0f;
  EXPECT_EQ(Math::SmoothDamp(5.0f, 5.0f, velocity, 0.3f, Math::Infinity, 0.0f), 5.0f);
  EXPECT_EQ(velocity, 0.0f);  // 0 / 0 would leave NaN and poison every later frame

  velocity = 1.0f;
  // With no time elapsed, neither the position nor the velocity may move, even away from the
  // target.
  EXPECT_EQ(Math::SmoothDamp(2.0f, 5.0f, velocity, 0.3f, Math::Infinity, 0.0f), 2.0f);
  EXPECT_EQ(velocity, 1.0f);
}

}  // namespace
}  // namespace engine
