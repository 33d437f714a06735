/*
 * Pins down the numeric rules of the float and integer vector types: handedness, tolerant
 * equality, angles in degrees, interpolation, rounding, text form and indexing. The expected
 * values are small enough to work out by hand. Results that pick up rounding are compared through
 * ExpectNear or a gtest tolerance, while EXPECT_EQ on float vectors relies on their own
 * operator==, which itself allows a distance of about 1e-5.
 */
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "support/vector_expect.h"

namespace engine {
namespace {

// For results that carry rounding. The tolerance can be widened per call, unlike the fixed one
// inside operator==.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  zr5::test::ExpectVectorNear(actual, expected, tolerance);
}

TEST(VectorTest, CrossFollowsTheLeftHandedAxes) {
  ExpectNear(Vector3::Cross(Vector3::Right, Vector3::Up), Vector3::Forward);
  ExpectNear(Vector3::Cross(Vector3::Up, Vector3::Forward), Vector3::Right);
  ExpectNear(Vector3::Cross(Vector3::Forward, Vector3::Right), Vector3::Up);
  // Swapping the operands of the first check's kind flips the sign, which a symmetric mistake in
  // the components would not do.
  ExpectNear(Vector3::Cross(Vector3::Up, Vector3::Right), Vector3::Back);
}

TEST(VectorTest, EqualityToleratesOneHundredThousandth) {
  EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f + 9e-6f, 2.0f, 3.0f));
  EXPECT_NE(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f + 1.1e-5f, 2.0f, 3.0f));
  // The tolerance is on the distance, not per component: 8e-6 on each of three axes is 1.39e-5 away.
  EXPECT_NE(Vector3(0.0f, 0.0f, 0.0f), Vector3(8e-6f, 8e-6f, 8e-6f));
  EXPECT_EQ(Vector2(5.0f, 5.0f), Vector2(5.0f, 5.000009f));
  // The difference sits in w alone, so this fails if equality looks at just the first three
  // components.
  EXPECT_NE(Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 2e-5f));
}

TEST(VectorTest, NormalizedIsZeroForTinyVectors) {
  // A length of 1e-5 still counts as zero, while 2e-5 below is scaled up to a full unit vector.
  EXPECT_EQ(Vector3(1e-5f, 0.0f, 0.0f).Normalized(), Vector3::Zero);
  EXPECT_EQ(Vector3(3e-6f, 4e-6f, 0.0f).Normalized(), Vector3::Zero);  // magnitude 5e-6
  ExpectNear(Vector3(2e-5f, 0.0f, 0.0f).Normalized(), Vector3::Right);
  ExpectNear(Vector3(3.0f, 0.0f, 4.0f).Normalized(), Vector3(0.6f, 0.0f, 0.8f));
  EXPECT_EQ(Vector2(0.0f, 0.0f).Normalized(), Vector2::Zero);
  EXPECT_FLOAT_EQ(Vector4(1.0f, 1.0f, 1.0f, 1.0f).Normalized().Magnitude(), 1.0f);
}

TEST(VectorTest, AnglesAreInDegreesAndSignedByTheTurn) {
  struct Case {
    Vector3 from, to;
    float angle;
    // Compared only for rows where a turn about Up has a definite sign; the condition in the loop
    // picks them out.
    float signedAboutUp;
  };
  const Case cases[] = {
      {Vector3::Forward, Vector3::Right, 90.0f, 90.0f},
      {Vector3::Forward, Vector3::Left, 90.0f, -90.0f},
      {Vector3::Forward, Vector3::Back, 180.0f, 180.0f},
      {Vector3::Forward, Vector3(1.0f, 0.0f, 1.0f), 45.0f, 45.0f},
      {Vector3(0.0f, 0.0f, 5.0f), Vector3(0.0f, 3.0f, 3.0f), 45.0f, 45.0f},  // about x: no turn about up
      {Vector3::Forward, Vector3::Forward * 7.0f, 0.0f, 0.0f},
      {Vector3::Zero, Vector3::Forward, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f) << c.from.ToString() << " " << c.to.ToString();
    // The size of the signed angle must match the unsigned one whatever axis is passed, so this
    // runs for every row.
    EXPECT_NEAR(std::fabs(Vector3::SignedAngle(c.from, c.to, Vector3::Up)), c.angle, 1e-4f);
    // Skips the sign where it says nothing: at 0 and 180 the cross product vanishes, and for the
    // target (0, 3, 3) the turn is about x, at right angles to Up.
    if (c.angle != 0.0f && c.angle != 180.0f && c.to.y == 0.0f) {
      EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, Vector3::Up), c.signedAboutUp, 1e-4f);
    }
  }
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right, Vector2::Up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up, Vector2::Right), -90.0f, 1e-4f);
  // The first vector lies at 45 degrees and the second at 180, hence 135.
  EXPECT_NEAR(Vector2::Angle(Vector2(1.0f, 1.0f), Vector2(-1.0f, 0.0f)), 135.0f, 1e-4f);
}

TEST(VectorTest, SmallAnglesKeepTheirPrecision) {
  // A hundredth of a degree: acos of a dot product this close to 1 reads 0 or 0.0198 in float.
  const float radians = 0.01f * 3.14159265f / 180.0f;
  const Vector3 tilted(std::sin(radians), 0.0f, std::cos(radians));
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward, tilted), 0.01f, 1e-4f);
}

TEST(VectorTest, ProjectionsAndReflections) {
  const Vector3 v(3.0f, 4.0f, 5.0f);
  // The vector projected onto has length 10, so its length must cancel out: 4 * 10 / 100 * 10 = 4.
  ExpectNear(Vector3::Project(v, Vector3(0.0f, 10.0f, 0.0f)), Vector3(0.0f, 4.0f, 0.0f));
  ExpectNear(Vector3::ProjectOnPlane(v, Vector3(0.0f, 10.0f, 0.0f)), Vector3(3.0f, 0.0f, 5.0f));
  // Projecting onto a zero vector would divide by zero; the result is Zero.
  ExpectNear(Vector3::Project(v, Vector3::Zero), Vector3::Zero);
  ExpectNear(Vector3::Reflect(Vector3(1.0f, -1.0f, 0.0f), Vector3::Up), Vector3(1.0f, 1.0f, 0.0f));
  // The x component runs along the normal and flips, while y stays.
  EXPECT_EQ(Vector2::Reflect(Vector2(2.0f, 3.0f), Vector2::Right), Vector2(-2.0f, 3.0f));
  EXPECT_EQ(Vector4::Project(Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4(0.0f, 0.0f, 0.0f, 2.0f)),
            Vector4(0.0f, 0.0f, 0.0f, 4.0f));
}

TEST(VectorTest, MoveTowardsAndClampMagnitudeNeverOvershoot) {
  ExpectNear(Vector3::MoveTowards(Vector3::Zero, Vector3(0.0f, 0.0f, 10.0f), 4.0f),
             Vector3(0.0f, 0.0f, 4.0f));
  // The target is 5 away and the step is 6, so the result is the target itself.
  ExpectNear(Vector3::MoveTowards(Vector3::Zero, Vector3(0.0f, 3.0f, 4.0f), 6.0f), Vector3(0.0f, 3.0f, 4.0f));
  // The distance is 5, so a step of 2.5 goes exactly halfway.
  EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero, Vector2(3.0f, 4.0f), 2.5f), Vector2(1.5f, 2.0f));
  ExpectNear(Vector3::ClampMagnitude(Vector3(0.0f, 3.0f, 4.0f), 2.5f), Vector3(0.0f, 1.5f, 2.0f));
  ExpectNear(Vector3::ClampMagnitude(Vector3(0.0f, 3.0f, 4.0f), 9.0f), Vector3(0.0f, 3.0f, 4.0f));
  ExpectNear(Vector3::Lerp(Vector3::Zero, Vector3::One, 1.5f), Vector3::One);
  ExpectNear(Vector3::LerpUnclamped(Vector3::Zero, Vector3::One, 1.5f), Vector3::One * 1.5f);
}

TEST(VectorTest, SlerpTurnsTheDirectionAndLerpsTheLength) {
  // Halfway from Forward (length 1) to Right (length 3): the diagonal at length 2.
  const float half = std::sqrt(0.5f);
  // The angle and the length are interpolated separately: 45 degrees of the 90 degree turn, and 2
  // between lengths 1 and 3.
  ExpectNear(Vector3::Slerp(Vector3::Forward, Vector3::Right * 3.0f, 0.5f), Vector3(half, 0.0f, half) * 2.0f);
  ExpectNear(Vector3::Slerp(Vector3::Forward, Vector3::Right, 2.0f), Vector3::Right);  // t clamped
  // Twice the 90 degree turn is 180 degrees, which carries Forward round to Back.
  ExpectNear(Vector3::SlerpUnclamped(Vector3::Forward, Vector3::Right, 2.0f), Vector3::Back);
  // Opposite directions turn through the horizontal plane, keeping unit length.
  const Vector3 halfway = Vector3::Slerp(Vector3::Forward, Vector3::Back, 0.5f);
  EXPECT_NEAR(halfway.Magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(halfway.y, 0.0f, 1e-5f);
  // Either horizontal side is a valid halfway point, so the checks ask for unit length, no height
  // and a right angle instead of one fixed vector.
  EXPECT_NEAR(Vector3::Dot(halfway, Vector3::Forward), 0.0f, 1e-5f);
  // Up and Down are themselves vertical, so the turn cannot stay level; the halfway point must
  // still be a horizontal unit vector.
  const Vector3 vertical = Vector3::Slerp(Vector3::Up, Vector3::Down, 0.5f);
  EXPECT_NEAR(vertical.Magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(vertical.y, 0.0f, 1e-5f);
  // A zero end falls back to a straight lerp.
  ExpectNear(Vector3::Slerp(Vector3::Zero, Vector3::Right * 2.0f, 0.25f), Vector3::Right * 0.5f);
}

TEST(VectorTest, ConversionsDropOrZeroFillComponents) {
  EXPECT_EQ(Vector2(Vector3(1.0f, 2.0f, 3.0f)), Vector2(1.0f, 2.0f));
  EXPECT_EQ(Vector3(Vector2(1.0f, 2.0f)), Vector3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(Vector4(Vector3(1.0f, 2.0f, 3.0f)), Vector4(1.0f, 2.0f, 3.0f, 0.0f));
  EXPECT_EQ(Vector4(Vector3(1.0f, 2.0f, 3.0f), 1.0f), Vector4(1.0f, 2.0f, 3.0f, 1.0f));
  EXPECT_EQ(Vector3(Vector4(1.0f, 2.0f, 3.0f, 4.0f)), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(Vector2(Vector4(1.0f, 2.0f, 3.0f, 4.0f)), Vector2(1.0f, 2.0f));
  EXPECT_EQ(Vector3(Vector3Int(1, -2, 3)), Vector3(1.0f, -2.0f, 3.0f));
}

TEST(VectorTest, ToStringShowsOneDecimalPerComponent) {
  EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f).ToString(), "(1.0, 2.0, 3.0)");
  // Digits are rounded, not cut off: -2.26 gives -2.3 and 1234.56 gives 1234.6, while 0.04 still
  // shows as 0.0.
  EXPECT_EQ(Vector3(0.04f, -2.26f, 1234.56f).ToString(), "(0.0, -2.3, 1234.6)");
  EXPECT_EQ(Vector2(0.5f, -1.0f).ToString(), "(0.5, -1.0)");
  EXPECT_EQ(Vector4(1.0f, 2.0f, 3.0f, 4.0f).ToString(), "(1.0, 2.0, 3.0, 4.0)");
  EXPECT_EQ(Vector2Int(3, -4).ToString(), "(3, -4)");
  EXPECT_EQ(Vector3Int(1, 2, 3).ToString(), "(1, 2, 3)");
}

TEST(VectorTest, IndexingReachesEachComponentAndRefusesOthers) {
  Vector4 v(1.0f, 2.0f, 3.0f, 4.0f);
  // operator[] returns a reference, so assigning through it changes the vector.
  v[2] = 7.0f;
  EXPECT_EQ(v, Vector4(1.0f, 2.0f, 7.0f, 4.0f));
  EXPECT_EQ(v[3], 4.0f);
  EXPECT_THROW(v[4], std::out_of_range);
  // A negative index must be refused as well, so checking only the upper bound is not enough.
  EXPECT_THROW(Vector3()[-1], std::out_of_range);
  EXPECT_THROW(Vector2()[2], std::out_of_range);
  EXPECT_THROW(Vector3Int()[3], std::out_of_range);
  Vector2Int i(5, 6);
  i[1] = 9;
  EXPECT_EQ(i, Vector2Int(5, 9));
}

TEST(VectorTest, IntegerVectors) {
  EXPECT_EQ(Vector2Int(1, 2) + Vector2Int(3, 4) * 2, Vector2Int(7, 10));
  EXPECT_EQ(-Vector3Int(1, -2, 3), Vector3Int(-1, 2, -3));
  // Integer division truncates towards zero, so -7 / 2 is -3. FloorToInt below goes down instead
  // and turns -0.5 into -1.
  EXPECT_EQ(Vector3Int(7, -7, 8) / 2, Vector3Int(3, -3, 4));
  EXPECT_EQ(Vector3Int::Scale(Vector3Int(1, 2, 3), Vector3Int(4, 5, 6)), Vector3Int(4, 10, 18));
  EXPECT_FLOAT_EQ(Vector2Int(3, 4).Magnitude(), 5.0f);
  EXPECT_EQ(Vector2Int(3, 4).SqrMagnitude(), 25);
  EXPECT_FLOAT_EQ(Vector3Int::Distance(Vector3Int(1, 1, 1), Vector3Int(1, 4, 5)), 5.0f);
  EXPECT_EQ(Vector3Int::Min(Vector3Int(1, 5, 3), Vector3Int(4, 2, 6)), Vector3Int(1, 2, 3));
  // Rounding keeps the half-even rule of Math.
  EXPECT_EQ(Vector2Int::RoundToInt(Vector2(2.5f, 3.5f)), Vector2Int(2, 4));
  EXPECT_EQ(Vector3Int::FloorToInt(Vector3(-0.5f, 1.9f, 2.0f)), Vector3Int(-1, 1, 2));
  EXPECT_EQ(Vector3Int::CeilToInt(Vector3(-0.5f, 1.1f, 2.0f)), Vector3Int(0, 2, 2));
}

}  // namespace
}  // namespace engine
