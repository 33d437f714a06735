/*
 * Checks Matrix4x4's layout, its transform builders, its inverse and the recovery of rotation and
 * scale. Expected points are worked out with vector and quaternion arithmetic or by hand, so the
 * matrices are not tested only against themselves. The same set of placements drives the TRS,
 * inverse and decomposition tests. Points and matrices go through two ExpectNear overloads because
 * rotations leave small float errors, while layout checks compare exactly.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "support/vector_expect.h"

namespace engine {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  zr5::test::ExpectVectorNear(actual, expected, tolerance);
}

// Walks the flat storage, so a reported element i is column i / 4, row i % 4.
void ExpectNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// The three arguments of a TRS matrix, with the rotation as Euler angles in degrees.
struct Placement {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
};

// Runs from no transform at all to very uneven scales, 0.01 beside 10, and a negative x scale that
// flips handedness.
const Placement kPlacements[] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
    {{1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, 30.0f}, {1.0f, 1.0f, 1.0f}},
    {{-5.0f, 0.5f, 100.0f}, {90.0f, 45.0f, 0.0f}, {2.0f, 3.0f, 0.5f}},
    {{0.0f, -7.0f, 2.0f}, {300.0f, 200.0f, 100.0f}, {0.01f, 10.0f, 1.0f}},
    {{3.0f, 3.0f, 3.0f}, {0.0f, 90.0f, 0.0f}, {-1.0f, 1.0f, 1.0f}},  // mirrored
};

TEST(Matrix4x4Test, ElementsAreNamedRowThenColumnAndStoredByColumn) {
  const Matrix4x4 m = Matrix4x4::Translate(Vector3(7.0f, 8.0f, 9.0f));
  EXPECT_EQ(m.m03, 7.0f);
  EXPECT_EQ(m.m13, 8.0f);
  EXPECT_EQ(m.m23, 9.0f);
  // The flat index is column * 4 + row, here 3 * 4 + 0.
  EXPECT_EQ(m[12], 7.0f);  // column 3, row 0
  EXPECT_EQ(m(1, 3), 8.0f);
  EXPECT_EQ(m.GetColumn(3), Vector4(7.0f, 8.0f, 9.0f, 1.0f));
  EXPECT_EQ(m.GetRow(0), Vector4(1.0f, 0.0f, 0.0f, 7.0f));
  EXPECT_EQ(m.Transpose().GetRow(3), Vector4(7.0f, 8.0f, 9.0f, 1.0f));

  Matrix4x4 n = Matrix4x4::Zero;
  // The column and the row cross at row 2, column 1, so the order of the two calls decides that
  // element: 3 is written first, then 6.
  n.SetColumn(1, Vector4(1.0f, 2.0f, 3.0f, 4.0f));
  n.SetRow(2, Vector4(5.0f, 6.0f, 7.0f, 8.0f));
  EXPECT_EQ(n.m01, 1.0f);
  EXPECT_EQ(n.m31, 4.0f);
  EXPECT_EQ(n.m21, 6.0f);  // the row overwrote the column's third element
  EXPECT_EQ(n.m23, 8.0f);
  // Rows and columns run from 0 to 3 and flat indices from 0 to 15; anything else throws and does
  // not read a neighbouring element.
  EXPECT_THROW(n.GetColumn(4), std::out_of_range);
  EXPECT_THROW(n(0, -1), std::out_of_range);
  EXPECT_THROW(n[16], std::out_of_range);
}

TEST(Matrix4x4Test, TrsAppliesScaleThenRotationThenTranslation) {
  for (const Placement& p : kPlacements) {
    // Names the placement in any failure raised inside this iteration.
    SCOPED_TRACE(p.position.ToString() + p.euler.ToString() + p.scale.ToString());
    const Quaternion rotation = Quaternion::Euler(p.euler);
    const Matrix4x4 trs = Matrix4x4::TRS(p.position, rotation, p.scale);
    const Vector3 point(0.3f, -1.2f, 2.5f);
    // The reference result without a matrix: scale in local axes, rotate, then move.
    const Vector3 expected = p.position + rotation * Vector3::Scale(p.scale, point);
    ExpectNear(trs.MultiplyPoint3x4(point), expected, 1e-4f);
    // The bottom row of a TRS matrix is 0, 0, 0, 1, so the divide by w changes nothing and both
    // point functions agree.
    ExpectNear(trs.MultiplyPoint(point), expected, 1e-4f);
    // Directions ignore the translation.
    ExpectNear(trs.MultiplyVector(point), rotation * Vector3::Scale(p.scale, point), 1e-4f);
    // The product applies from right to left, so the scale acts first.
    ExpectNear(Matrix4x4::Translate(p.position) * Matrix4x4::Rotate(rotation) * Matrix4x4::Scale(p.scale),
               trs, 1e-5f);
    // A rotation has determinant 1, which leaves the product of the scales; the mirrored placement
    // gives -1.
    EXPECT_NEAR(trs.Determinant(), p.scale.x * p.scale.y * p.scale.z, 1e-4f);
  }
}

TEST(Matrix4x4Test, TrsTimesItsInverseIsIdentity) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.position.ToString() + p.euler.ToString() + p.scale.ToString());
    const Matrix4x4 trs = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
    ExpectNear(trs * trs.Inverse(), Matrix4x4::Identity, 1e-4f);
    ExpectNear(trs.Inverse() * trs, Matrix4x4::Identity, 1e-4f);
  }
}

TEST(Matrix4x4Test, InverseHandlesProjectionsAndRefusesSingularMatrices) {
  const Matrix4x4 projection = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
  // A projection's bottom row is not 0, 0, 0, 1, so a shortcut that inverts only rotation, scale
  // and translation would fail here.
  ExpectNear(projection * projection.Inverse(), Matrix4x4::Identity, 1e-4f);
  // A general matrix with every element in use.
  const Matrix4x4 general({2.0f, 1.0f, 0.5f, 0.25f}, {-1.0f, 3.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 4.0f, 1.0f},
                          {1.0f, -2.0f, 0.5f, 3.0f});
  ExpectNear(general * general.Inverse(), Matrix4x4::Identity, 1e-5f);
  // Two equal columns: no inverse.
  const Matrix4x4 singular({1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f, 4.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
                           {0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(singular.Determinant(), 0.0f);
  // The zero matrix is the answer for "no inverse"; nothing is thrown.
  EXPECT_EQ(singular.Inverse(), Matrix4x4::Zero);
}

TEST(Matrix4x4Test, PerspectiveMapsTheFrustumOntoTheClipCube) {
  const float zNear = 0.3f, zFar = 1000.0f, fov = 60.0f, aspect = 2.0f;
  const Matrix4x4 projection = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
  // fov is the full vertical angle, so half of it gives the near plane's half height, about 0.173
  // here. The half width is aspect times that.
  const float halfHeight = zNear * std::tan(fov * 0.5f * 3.14159265f / 180.0f);
  // The camera looks down -z: the near plane's corners go to the corners of the clip cube's front face.
  ExpectNear(projection.MultiplyPoint(Vector3(0.0f, 0.0f, -zNear)), Vector3(0.0f, 0.0f, -1.0f));
  ExpectNear(projection.MultiplyPoint(Vector3(halfHeight * aspect, halfHeight, -zNear)),
             Vector3(1.0f, 1.0f, -1.0f));
  ExpectNear(projection.MultiplyPoint(Vector3(0.0f, 0.0f, -zFar)), Vector3(0.0f, 0.0f, 1.0f), 1e-4f);
  // w comes out as -z, so a point 5 units in front of the camera has w = 5.
  const Vector4 clip = projection * Vector4(0.0f, 0.0f, -5.0f, 1.0f);
  EXPECT_FLOAT_EQ(clip.w, 5.0f);  // w carries the depth for the divide
}

TEST(Matrix4x4Test, OrthoMapsTheBoxOntoTheClipCube) {
  const Matrix4x4 ortho = Matrix4x4::Ortho(-4.0f, 4.0f, -3.0f, 3.0f, 0.5f, 10.5f);
  ExpectNear(ortho.MultiplyPoint(Vector3(-4.0f, -3.0f, -0.5f)), Vector3(-1.0f, -1.0f, -1.0f));
  ExpectNear(ortho.MultiplyPoint(Vector3(4.0f, 3.0f, -10.5f)), Vector3(1.0f, 1.0f, 1.0f));
  // Halfway between near 0.5 and far 10.5 is a depth of 5.5, which maps to 0, and 1.5 of 3 maps to
  // 0.5.
  ExpectNear(ortho.MultiplyPoint(Vector3(0.0f, 1.5f, -5.5f)), Vector3(0.0f, 0.5f, 0.0f));
  const Matrix4x4 offCentre = Matrix4x4::Ortho(0.0f, 1920.0f, 0.0f, 1080.0f, -1.0f, 1.0f);
  ExpectNear(offCentre.MultiplyPoint(Vector3(960.0f, 1080.0f, 0.0f)), Vector3(0.0f, 1.0f, 0.0f));
}

TEST(Matrix4x4Test, LookAtPlacesAnObjectFacingTheTarget) {
  const Vector3 from(1.0f, 2.0f, 3.0f);
  const Vector3 to(4.0f, 2.0f, 3.0f);  // straight to the right
  // This is an object's placement, not a camera's view matrix: local +z points at the target. The
  // points are 3 apart, so local (0, 0, 3) lands on the target.
  const Matrix4x4 m = Matrix4x4::LookAt(from, to, Vector3::Up);
  ExpectNear(Vector3(m.GetColumn(3)), from);
  ExpectNear(m.MultiplyVector(Vector3::Forward), Vector3::Right);
  ExpectNear(m.MultiplyVector(Vector3::Up), Vector3::Up);
  ExpectNear(m.MultiplyPoint3x4(Vector3(0.0f, 0.0f, 3.0f)), to);
}

TEST(Matrix4x4Test, RotationAndLossyScaleRecoverTheTrsParts) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.position.ToString() + p.euler.ToString() + p.scale.ToString());
    const Quaternion rotation = Quaternion::Euler(p.euler);
    const Matrix4x4 trs = Matrix4x4::TRS(p.position, rotation, p.scale);
    // A mirrored matrix does not reveal which axis was flipped, since a rotation can move the flip
    // to another one. The mirrored placement has it on x and expects it back there.
    ExpectNear(trs.LossyScale(), p.scale, 1e-4f);
    EXPECT_LT(Quaternion::Angle(trs.Rotation(), rotation), 1e-2f);
    // Rotation and scale must also fit each other: put together again they rebuild the same
    // matrix.
    ExpectNear(Matrix4x4::TRS(p.position, trs.Rotation(), trs.LossyScale()), trs, 1e-4f);
  }
  // With all axes of zero length there is no direction to read, and the result falls back to
  // identity.
  EXPECT_EQ(Matrix4x4::Zero.Rotation(), Quaternion::Identity);
}

}  // namespace
}  // namespace engine
