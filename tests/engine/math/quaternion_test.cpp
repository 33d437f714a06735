/*
 * Pins down the rotation conventions of Quaternion by comparing its results with known vectors,
 * angles and rotations. Vectors go through ExpectNear, while rotations go through SameRotation,
 * which measures the angle between them and so does not care which of the two signs a quaternion
 * has. Euler triples go through ExpectAngles, which compares on the circle. Most tests walk a
 * local table of cases and build their quaternions afresh, so they share no state. EXPECT_EQ on
 * quaternions is the stricter check, since operator== also distinguishes q from -q.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/vector_expect.h"

namespace engine {
namespace {

// The default tolerance absorbs float rounding on vectors of about unit length; longer vectors may
// need a wider one passed in.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  zr5::test::ExpectVectorNear(actual, expected, tolerance);
}

// The same rotation: q and -q included.
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float toleranceDegrees = 1e-3f) {
  const float angle = Quaternion::Angle(a, b);
  // Written as a <= test so that a NaN angle counts as a failure: comparisons with NaN are false.
  if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a.ToString() << " and " << b.ToString() << " differ by " << angle << " degrees";
}

// Degrees compared on the circle, so 359.9999 matches 0.
float CircularDifference(float a, float b) {
  // d is the gap reduced to [0, 360), and the smaller of d and 360 - d is the way round the
  // circle. For 330 and -30 the gap is 360, d is 0 and the result is 0; for 350 and 10 d is 340
  // and the result is 20.
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::fmin(d, 360.0f - d);
}

// Checks one axis at a time with non-fatal expectations, so a failure on x still lets y and z be
// reported. Because of the circular comparison it accepts -30 for 330; a caller that cares about
// the reported range must test it separately.
void ExpectAngles(Vector3 actual, Vector3 expected, float tolerance) {
  EXPECT_LE(CircularDifference(actual.x, expected.x), tolerance)
      << actual.ToString() << " vs " << expected.ToString();
  EXPECT_LE(CircularDifference(actual.y, expected.y), tolerance)
      << actual.ToString() << " vs " << expected.ToString();
  EXPECT_LE(CircularDifference(actual.z, expected.z), tolerance)
      << actual.ToString() << " vs " << expected.ToString();
}

TEST(QuaternionTest, EulerRotationsFollowTheLeftHandedYUpAxes) {
  struct Case {
    Vector3 euler, input, output;
  };
  // Each row turns one basis vector, which shows the sign of the turn as well as its axis. In the
  // last row the roll takes Right to Up, the pitch is zero, and the yaw about Up leaves it there.
  const Case cases[] = {
      {{0.0f, 90.0f, 0.0f}, Vector3::Forward, Vector3::Right},  // yaw right
      {{90.0f, 0.0f, 0.0f}, Vector3::Forward, Vector3::Down},   // pitch down
      {{0.0f, 0.0f, 90.0f}, Vector3::Right, Vector3::Up},       // roll
      {{0.0f, -90.0f, 0.0f}, Vector3::Forward, Vector3::Left},
      {{0.0f, 180.0f, 0.0f}, Vector3::Right, Vector3::Left},
      {{-90.0f, 0.0f, 0.0f}, Vector3::Forward, Vector3::Up},
      // z first, then x, then y: Right rolls to Up, pitches to Forward, then yaws back to Right.
      {{90.0f, 90.0f, 90.0f}, Vector3::Right, Vector3::Right},
      {{0.0f, 90.0f, 90.0f}, Vector3::Right, Vector3::Up},
  };
  for (const Case& c : cases) {
    // Adds the Euler angles of the current row to failures reported inside the helper, which would
    // otherwise not say which row failed.
    SCOPED_TRACE(c.euler.ToString());
    ExpectNear(Quaternion::Euler(c.euler) * c.input, c.output);
  }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
  // In a product the right-hand factor acts first, so the roll about Forward stands last and the
  // yaw about Up stands first.
  const Quaternion composed = Quaternion::AngleAxis(60.0f, Vector3::Up) *
                              Quaternion::AngleAxis(30.0f, Vector3::Right) *
                              Quaternion::AngleAxis(45.0f, Vector3::Forward);
  EXPECT_TRUE(SameRotation(Quaternion::Euler(30.0f, 60.0f, 45.0f), composed));
  const Quaternion otherOrder = Quaternion::AngleAxis(45.0f, Vector3::Forward) *
                                Quaternion::AngleAxis(30.0f, Vector3::Right) *
                                Quaternion::AngleAxis(60.0f, Vector3::Up);
  // Here a wide tolerance makes the check stricter: the two orders must differ by more than 1
  // degree, so rounding alone cannot make it pass.
  EXPECT_FALSE(SameRotation(Quaternion::Euler(30.0f, 60.0f, 45.0f), otherOrder, 1.0f));
}

TEST(QuaternionTest, EulerAnglesRoundTripAtOrdinaryAngles) {
  struct Case {
    Vector3 input, expected;
  };
  // The expected triple is the form EulerAngles reports, not always the input. A yaw of 540 comes
  // back as 180, and -30 comes back as 330.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {{10.0f, 20.0f, 30.0f}, {10.0f, 20.0f, 30.0f}},
      {{45.0f, 135.0f, 225.0f}, {45.0f, 135.0f, 225.0f}},
      {{-30.0f, -60.0f, -90.0f}, {330.0f, 300.0f, 270.0f}},  // reported in [0, 360)
      {{0.0f, 540.0f, 0.0f}, {0.0f, 180.0f, 0.0f}},
      {{89.0f, 10.0f, 20.0f}, {89.0f, 10.0f, 20.0f}},  // close to the pole, still separable
      {{271.0f, 300.0f, 5.0f}, {271.0f, 300.0f, 5.0f}},
      // x beyond 90 is the same rotation as 180 - x with y and z turned half way round.
      {{120.0f, 0.0f, 0.0f}, {60.0f, 180.0f, 180.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.ToString());
    const Quaternion q = Quaternion::Euler(c.input);
    const Vector3 angles = q.EulerAngles();
    ExpectAngles(angles, c.expected, 2e-3f);
    // The range needs its own check because ExpectAngles would also accept 360 for 0 or -60 for
    // 300.
    for (float a : {angles.x, angles.y, angles.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
    // Several triples can describe one rotation, so this confirms that the reported one rebuilds q
    // whatever form it took.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), q));
  }
}

// With the pitch at 90 or 270 the yaw and roll axes coincide, so only one combined turn can be
// recovered. EulerAngles reports it as y and sets z to 0.
TEST(QuaternionTest, EulerAnglesAtThePolesPutTheWholeTurnOnY) {
  struct Case {
    Vector3 input, expected;
  };
  // Worked through: at 90 the input y 30, z 45 gives 30 - 45 = -15, reported as 345. At 270 the
  // same pair gives 30 + 45 = 75, and y 200, z 100 gives 300.
  const Case cases[] = {
      {{90.0f, 30.0f, 0.0f}, {90.0f, 30.0f, 0.0f}},
      {{90.0f, 30.0f, 45.0f}, {90.0f, 345.0f, 0.0f}},  // at x = 90 only y - z is defined
      {{90.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}},
      {{270.0f, 30.0f, 0.0f}, {270.0f, 30.0f, 0.0f}},
      {{270.0f, 30.0f, 45.0f}, {270.0f, 75.0f, 0.0f}},  // at x = 270 only y + z is defined
      {{-90.0f, 200.0f, 100.0f}, {270.0f, 300.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.ToString());
    const Quaternion q = Quaternion::Euler(c.input);
    const Vector3 angles = q.EulerAngles();
    ExpectAngles(angles, c.expected, 2e-3f);
    // The angles differ from the input when z was not 0, yet they must still rebuild the same
    // rotation.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), q));
  }
}

TEST(QuaternionTest, EulerAnglesRebuildTheRotationOnAGridThroughThePoles) {
  // Pitch steps land on, near and between the poles; the rebuilt rotation must always match.
  const float pitches[] = {0.0f,  45.0f,  89.9f,   89.999f, 90.0f, 90.001f,
                           90.1f, 180.0f, 269.99f, 270.0f,  315.0f};
  for (float x : pitches) {
    // Multiples of 45 and 60 are exact in float, so both loops do reach 180. With 11 pitches, 9
    // yaws and 7 rolls the grid covers 693 rotations.
    for (float y = -180.0f; y <= 180.0f; y += 45.0f) {
      for (float z = -180.0f; z <= 180.0f; z += 60.0f) {
        const Quaternion q = Quaternion::Euler(x, y, z);
        // Compares rotations rather than angles, since the triple is not unique here. The
        // tolerance of 0.05 degrees lets 89.999 be treated as the pole, which is 0.001 off, but
        // not 89.9, which would be 0.1 off.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.EulerAngles()), q, 0.05f))
            << "(" << x << ", " << y << ", " << z << ") gave " << q.EulerAngles().ToString();
      }
    }
  }
}

TEST(QuaternionTest, LookRotationMatchesEulerForTheSameDirection) {
  struct Case {
    Vector3 forward, up;
    Vector3 euler;
  };
  // The direction (1, -1, 1) drops 1 over a horizontal length of sqrt(2). Positive pitch looks
  // down, so this angle is used with a plus sign.
  const float pitch = std::atan(1.0f / std::sqrt(2.0f)) * 180.0f / 3.14159265f;  // 35.26 degrees
  // The forward vectors need not be unit length, as (-2, 0, 0) shows. Looking Down gives the same
  // rotation with up as Forward or as the parallel Up, because a pitch of 90 carries Up onto
  // Forward.
  const Case cases[] = {
      {Vector3::Forward, Vector3::Up, {0.0f, 0.0f, 0.0f}},
      {Vector3::Right, Vector3::Up, {0.0f, 90.0f, 0.0f}},
      {Vector3::Back, Vector3::Up, {0.0f, 180.0f, 0.0f}},
      {Vector3(-2.0f, 0.0f, 0.0f), Vector3::Up, {0.0f, 270.0f, 0.0f}},
      {Vector3(1.0f, -1.0f, 1.0f), Vector3::Up, {pitch, 45.0f, 0.0f}},
      {Vector3::Forward, Vector3::Right, {0.0f, 0.0f, -90.0f}},  // up along Right rolls the rotation
      {Vector3::Down, Vector3::Up, {90.0f, 0.0f, 0.0f}},         // up parallel: smallest turn from Forward
      {Vector3::Up, Vector3::Up, {-90.0f, 0.0f, 0.0f}},
      {Vector3::Down, Vector3::Forward, {90.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forward.ToString() + " up " + c.up.ToString());
    const Quaternion look = Quaternion::LookRotation(c.forward, c.up);
    // Compares the whole rotation including its roll, which the check on Forward below cannot see.
    EXPECT_TRUE(SameRotation(look, Quaternion::Euler(c.euler)));
    ExpectNear(look * Vector3::Forward, c.forward.Normalized());
  }
  // A zero vector gives no direction to look along, and the result is Identity rather than NaN
  // components.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero), Quaternion::Identity);
}

TEST(QuaternionTest, FromToRotationTurnsOneDirectionIntoTheOther) {
  struct Case {
    Vector3 from, to;
  };
  // Covers unequal lengths, a parallel pair, and three opposite pairs. For opposite vectors the
  // cross product is zero and gives no axis, so FromToRotation has to choose one.
  const Case cases[] = {
      {Vector3::Forward, Vector3::Right},
      {Vector3(1.0f, 2.0f, 3.0f), Vector3(-3.0f, 0.5f, 2.0f)},
      {Vector3::Forward, Vector3::Back},
      {Vector3::Up, Vector3::Down},
      {Vector3(1.0f, 1.0f, 0.0f), Vector3(-2.0f, -2.0f, 0.0f)},
      {Vector3::Right * 5.0f, Vector3::Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.ToString() + " -> " + c.to.ToString());
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    ExpectNear(q * c.from.Normalized(), c.to.Normalized());
    // Landing on the target is not enough, since extra spin about the target direction would pass
    // the check above. Requiring the rotation angle to equal the angle between the vectors demands
    // the smallest turn.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity, q), Vector3::Angle(c.from, c.to), 1e-3f);
  }
  // Opposite horizontal directions turn about the up axis, so the turn stays level.
  const Quaternion turn = Quaternion::FromToRotation(Vector3::Forward, Vector3::Back);
  // Up stays where it is only if the half turn is about the vertical axis; about Right it would
  // end as Down.
  ExpectNear(turn * Vector3::Up, Vector3::Up);
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero, Vector3::Up), Quaternion::Identity);
}

TEST(QuaternionTest, AngleAxisRoundTripsThroughToAngleAxis) {
  struct Case {
    float angle;
    Vector3 axis;
  };
  // The axis (1, 2, 2) has length 3 and must come back as (1/3, 2/3, 2/3). The turn of 270 must
  // come back as 270, not as 90 about the opposite axis.
  const Case cases[] = {{30.0f, Vector3::Up}, {135.0f, Vector3(1.0f, 2.0f, 2.0f)}, {270.0f, Vector3::Right}};
  for (const Case& c : cases) {
    float angle = 0.0f;
    Vector3 axis;
    Quaternion::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, c.angle, 1e-3f);
    ExpectNear(axis, c.axis.Normalized());
  }
  // Starts at -1 so that the check for 0 below proves ToAngleAxis wrote the value.
  float angle = -1.0f;
  Vector3 axis;
  Quaternion::Identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  // Identity has no axis of its own; ToAngleAxis still hands back a unit vector, Right.
  EXPECT_EQ(axis, Vector3::Right);
  EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::Zero), Quaternion::Identity);
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
  const Quaternion q = Quaternion::Euler(20.0f, 130.0f, -40.0f);
  EXPECT_EQ(q * q.Inverse(), Quaternion::Identity);
  const Vector3 v(1.0f, -2.0f, 3.0f);
  // Applies q first and its inverse second, so v must return to its starting value.
  ExpectNear(q.Inverse() * (q * v), v);
  // A quaternion that is not unit still inverts exactly.
  const Quaternion scaled(q.x * 2.0f, q.y * 2.0f, q.z * 2.0f, q.w * 2.0f);
  // Doubling q makes its squared length 4, so the inverse is the conjugate divided by 4, not the
  // bare conjugate.
  EXPECT_EQ(scaled * scaled.Inverse(), Quaternion::Identity);
  // A zero quaternion has no inverse and no direction. Inverse and Normalized both answer
  // Identity, so callers get a usable rotation.
  EXPECT_EQ(Quaternion(0.0f, 0.0f, 0.0f, 0.0f).Inverse(), Quaternion::Identity);
  EXPECT_EQ(Quaternion(0.0f, 0.0f, 0.0f, 0.0f).Normalized(), Quaternion::Identity);
}

TEST(QuaternionTest, AngleBetweenRotations) {
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0.0f, 10.0f, 0.0f), Quaternion::Euler(0.0f, 100.0f, 0.0f)),
              90.0f, 1e-3f);
  // The short way: 350 and 10 degrees are 20 apart.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0.0f, 350.0f, 0.0f), Quaternion::Euler(0.0f, 10.0f, 0.0f)),
              20.0f, 1e-3f);
  // The cosine of half this angle is about 1 - 3.8e-9, which rounds to 1 in float. An angle taken
  // from acos of it would read 0 and miss 0.01 by more than the tolerance.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity, Quaternion::AngleAxis(0.01f, Vector3::Up)), 0.01f,
              1e-4f);
}

TEST(QuaternionTest, EqualityUsesTheDotProduct) {
  const Quaternion q = Quaternion::Euler(10.0f, 20.0f, 30.0f);
  // The roll differs by 0.05 degrees, which lowers the dot by about 1e-7. The 1 degree in the next
  // check lowers it by about 4e-5, beyond the limit.
  EXPECT_EQ(q, Quaternion::Euler(10.0f, 20.0f, 30.05f));  // dot above 1 - 1e-6
  EXPECT_NE(q, Quaternion::Euler(10.0f, 20.0f, 31.0f));
  EXPECT_NE(q, Quaternion(-q.x, -q.y, -q.z, -q.w));  // the same rotation, but the rule is the plain dot
}

TEST(QuaternionTest, InterpolationTakesTheShorterArc) {
  // From 350 to 30 the short way is 40 degrees through 0, so a quarter of it is 0 and half of it
  // is 10. The half angles, 175 and 15, lie 160 apart, so blending such quaternions without
  // negating one would go the long way.
  const Quaternion from = Quaternion::Euler(0.0f, 350.0f, 0.0f);
  const Quaternion to = Quaternion::Euler(0.0f, 30.0f, 0.0f);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.5f), Quaternion::Euler(0.0f, 10.0f, 0.0f)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.25f), Quaternion::Euler(0.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 3.0f), to));  // clamped
  // Unclamped, 1.5 times 40 degrees is 60, and 350 + 60 comes round to 50.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(from, to, 1.5f), Quaternion::Euler(0.0f, 50.0f, 0.0f)));
  // Halfway, a normalised linear blend matches Slerp by symmetry; at other fractions the two would
  // differ slightly.
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, to, 0.5f), Quaternion::Euler(0.0f, 10.0f, 0.0f)));
  // Equal ends have a zero angle between them, where the usual slerp weights would divide by the
  // sine of zero.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, from, 0.5f), from));
  // RotateTowards moves at most the given angle and stops at the target.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 15.0f), Quaternion::Euler(0.0f, 5.0f, 0.0f)));
  // Only 40 degrees remain between the two, so a step of 100 must end on the target instead of
  // passing it.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 100.0f), to));
}

}  // namespace
}  // namespace engine
