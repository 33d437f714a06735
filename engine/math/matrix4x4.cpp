/*
 * Builds, combines, inverts and takes apart 4x4 matrices that multiply column vectors, so the
 * first three columns hold the scaled axes and the fourth the translation. The public element, row
 * and column accessors check their indices and then go through kElements, while the inner loops
 * skip the check. TRS starts from Rotate, and LookAt goes through TRS. In the other direction,
 * Rotation and LossyScale split the upper 3x3 part again and must agree on where a mirroring goes.
 */
#include "engine/math/matrix4x4.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/math/detail/rotation_basis.h"
#include "engine/math/math.h"

namespace engine {

namespace {

// The fields in column-major order, so an index reaches a named field without pointer arithmetic.
// clang-format off
constexpr float Matrix4x4::*kElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};
// clang-format on

// Unchecked element access for the inner loops.
float& At(Matrix4x4& m, int row, int column) {
  return m.*kElements[row + column * 4];
}
float At(const Matrix4x4& m, int row, int column) {
  return m.*kElements[row + column * 4];
}

// Throws std::out_of_range for an index outside 0..count-1; callers run it before they touch an
// element.
void CheckIndex(int index, int count, const char* what) {
  if (index < 0 || index >= count) throw std::out_of_range(fmt::format("Invalid matrix {} {}!", what, index));
}

// Determinant of the upper-left 3x3 part, so translation and the bottom row have no influence. A
// negative value means the axes are mirrored.
float Determinant3x3(const Matrix4x4& m) {
  return m.m00 * (m.m11 * m.m22 - m.m12 * m.m21) - m.m01 * (m.m10 * m.m22 - m.m12 * m.m20) +
         m.m02 * (m.m10 * m.m21 - m.m11 * m.m20);
}

// The 2x2 minors of the top two rows (s) and the bottom two rows (c): they give the determinant and the
// adjugate with few products.
struct Minors {
  std::array<float, 6> s;
  std::array<float, 6> c;
  float Determinant() const {
    return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
  }
};

// Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23. Entry i of one therefore
// belongs with entry 5 - i of the other, which covers the two remaining columns; Determinant and
// Inverse depend on this order.
Minors MinorsOf(const Matrix4x4& m) {
  return {{m.m00 * m.m11 - m.m10 * m.m01, m.m00 * m.m12 - m.m10 * m.m02, m.m00 * m.m13 - m.m10 * m.m03,
           m.m01 * m.m12 - m.m11 * m.m02, m.m01 * m.m13 - m.m11 * m.m03, m.m02 * m.m13 - m.m12 * m.m03},
          {m.m20 * m.m31 - m.m30 * m.m21, m.m20 * m.m32 - m.m30 * m.m22, m.m20 * m.m33 - m.m30 * m.m23,
           m.m21 * m.m32 - m.m31 * m.m22, m.m21 * m.m33 - m.m31 * m.m23, m.m22 * m.m33 - m.m32 * m.m23}};
}

}  // namespace

float& Matrix4x4::operator()(int row, int column) {
  // Row and column are checked separately because the combined index can hide an error: (5, 0)
  // would give 5, which is the valid element m11.
  CheckIndex(row, 4, "row");
  CheckIndex(column, 4, "column");
  return this->*kElements[row + column * 4];
}

float Matrix4x4::operator()(int row, int column) const {
  // Casting const away reuses the checked overload; the reference is only read and its value
  // returned, so the matrix is not modified.
  return const_cast<Matrix4x4&>(*this)(row, column);
}

float& Matrix4x4::operator[](int index) {
  CheckIndex(index, 16, "index");
  return this->*kElements[index];
}

float Matrix4x4::operator[](int index) const {
  return const_cast<Matrix4x4&>(*this)[index];
}

Vector4 Matrix4x4::GetColumn(int index) const {
  CheckIndex(index, 4, "column");
  return {At(*this, 0, index), At(*this, 1, index), At(*this, 2, index), At(*this, 3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
  CheckIndex(index, 4, "row");
  return {At(*this, index, 0), At(*this, index, 1), At(*this, index, 2), At(*this, index, 3)};
}

void Matrix4x4::SetColumn(int index, Vector4 column) {
  CheckIndex(index, 4, "column");
  for (int row = 0; row < 4; ++row) At(*this, row, index) = column[row];
}

void Matrix4x4::SetRow(int index, Vector4 row) {
  CheckIndex(index, 4, "row");
  for (int column = 0; column < 4; ++column) At(*this, index, column) = row[column];
}

// Scales first, then rotates, then translates. Multiplying whole columns of the rotation by one
// factor each equals rotation * scale: with position (1, 0, 0), no rotation and scale 2, the point
// (1, 0, 0) goes to (3, 0, 0).
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 m = Rotate(rotation);
  m.m00 *= scale.x, m.m10 *= scale.x, m.m20 *= scale.x;
  m.m01 *= scale.y, m.m11 *= scale.y, m.m21 *= scale.y;
  m.m02 *= scale.z, m.m12 *= scale.z, m.m22 *= scale.z;
  m.m03 = position.x, m.m13 = position.y, m.m23 = position.z;
  return m;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
  Matrix4x4 m = Identity;
  m.m03 = offset.x, m.m13 = offset.y, m.m23 = offset.z;
  return m;
}

// Expects a unit quaternion, since nothing is normalised here. For 90 degrees about z, z and w are
// about 0.7071, so zz and wz are about 1; m00 becomes 0 and m10 becomes 1, turning the x axis onto
// y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  // The same expansion as Quaternion * Vector3, one column per axis.
  const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  m.m00 = 1.0f - (yy + zz), m.m10 = xy + wz, m.m20 = xz - wy;
  m.m01 = xy - wz, m.m11 = 1.0f - (xx + zz), m.m21 = yz + wx;
  m.m02 = xz + wy, m.m12 = yz - wx, m.m22 = 1.0f - (xx + yy);
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
  Matrix4x4 m;
  m.m00 = scale.x, m.m11 = scale.y, m.m22 = scale.z, m.m33 = 1.0f;
  return m;
}

// The field of view is the full vertical angle in degrees; 90 gives a cotangent of 1. The aspect
// ratio narrows x only. zNear and zFar must differ, and aspect must not be zero, because both are
// divided by.
Matrix4x4 Matrix4x4::Perspective(float fieldOfView, float aspect, float zNear, float zFar) {
  const float cotangent = 1.0f / std::tan(fieldOfView * Math::Deg2Rad * 0.5f);
  const float depth = zNear - zFar;
  Matrix4x4 m;
  m.m00 = cotangent / aspect;
  m.m11 = cotangent;
  m.m22 = (zFar + zNear) / depth;
  m.m23 = 2.0f * zNear * zFar / depth;
  // Makes w equal to -z, so visible points have negative z. After the division by w, z = -zNear
  // lands on -1 and z = -zFar on 1.
  m.m32 = -1.0f;
  return m;
}

// Maps each range onto -1..1, with z negated as in Perspective. With left -2 and right 6, m00 is
// 0.25 and m03 is -0.5, so x = -2 gives -1 and x = 6 gives 1. Opposite bounds must differ.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  m.m33 = 1.0f;
  return m;
}

// The result places an object at from and turns it towards to, so it maps local to world space; a
// view matrix is the inverse of such a placement.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One);
}

Matrix4x4 Matrix4x4::Inverse() const {
  const Minors n = MinorsOf(*this);
  const auto [s0, s1, s2, s3, s4, s5] = n.s;
  const auto [c0, c1, c2, c3, c4, c5] = n.c;
  const float determinant = n.Determinant();
  // Zero is the answer for a matrix without a usable inverse. Only an exact zero or a non-finite
  // determinant counts: a uniform scale of 0.001 has a determinant of about 1e-9 and still inverts
  // to a scale of 1000.
  if (determinant == 0.0f || !std::isfinite(determinant)) return Zero;
  const float k = 1.0f / determinant;
  Matrix4x4 r;
  // Each element is a signed cofactor, already transposed, times 1 / determinant. The first two
  // columns use the minors of the bottom rows and the last two those of the top rows.
  r.m00 = (m11 * c5 - m12 * c4 + m13 * c3) * k;
  r.m01 = (-m01 * c5 + m02 * c4 - m03 * c3) * k;
  r.m02 = (m31 * s5 - m32 * s4 + m33 * s3) * k;
  r.m03 = (-m21 * s5 + m22 * s4 - m23 * s3) * k;
  r.m10 = (-m10 * c5 + m12 * c2 - m13 * c1) * k;
  r.m11 = (m00 * c5 - m02 * c2 + m03 * c1) * k;
  r.m12 = (-m30 * s5 + m32 * s2 - m33 * s1) * k;
  r.m13 = (m20 * s5 - m22 * s2 + m23 * s1) * k;
  r.m20 = (m10 * c4 - m11 * c2 + m13 * c0) * k;
  r.m21 = (-m00 * c4 + m01 * c2 - m03 * c0) * k;
  r.m22 = (m30 * s4 - m31 * s2 + m33 * s0) * k;
  r.m23 = (-m20 * s4 + m21 * s2 - m23 * s0) * k;
  r.m30 = (-m10 * c3 + m11 * c1 - m12 * c0) * k;
  r.m31 = (m00 * c3 - m01 * c1 + m02 * c0) * k;
  r.m32 = (-m30 * s3 + m31 * s1 - m32 * s0) * k;
  r.m33 = (m20 * s3 - m21 * s1 + m22 * s0) * k;
  return r;
}

Matrix4x4 Matrix4x4::Transpose() const {
  return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)};
}

float Matrix4x4::Determinant() const {
  return MinorsOf(*this).Determinant();
}

Quaternion Matrix4x4::Rotation() const {
  Vector3 right = Vector3(GetColumn(0)).Normalized();
  const Vector3 up = Vector3(GetColumn(1)).Normalized();
  const Vector3 forward = Vector3(GetColumn(2)).Normalized();
  // A quaternion cannot express mirroring, so the x axis is flipped back to get a proper rotation.
  // LossyScale puts the matching minus sign on x.
  if (Determinant3x3(*this) < 0.0f) right = -right;
  return detail::QuaternionFromBasis(right, up, forward);
}

// Column lengths lose their signs, and only the determinant's sign is recovered. Scale (1, -1, 1)
// reads as (-1, 1, 1), and (-1, -1, 1) as (1, 1, 1), with Rotation absorbing the difference.
Vector3 Matrix4x4::LossyScale() const {
  Vector3 scale(Vector3(GetColumn(0)).Magnitude(), Vector3(GetColumn(1)).Magnitude(),
                Vector3(GetColumn(2)).Magnitude());
  if (Determinant3x3(*this) < 0.0f) scale.x = -scale.x;
  return scale;
}

// Divides by the resulting w, as projections need. With a bottom row of (0, 0, 0, 1), w is 1 and
// MultiplyPoint3x4 gives the same point with less work.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  const float w = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
  return {x * w, y * w, z * w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Leaves out the fourth column, so directions are rotated and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
          m20 * v.x + m21 * v.y + m22 * v.z};
}

// The product applies b first and then a to a column vector, so the order of the operands matters.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      At(r, row, column) = At(a, row, 0) * At(b, 0, column) + At(a, row, 1) * At(b, 1, column) +
                           At(a, row, 2) * At(b, 2, column) + At(a, row, 3) * At(b, 3, column);
    }
  }
  return r;
}

Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
          m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
          m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int column = 0; column < 4; ++column) {
    // Columns are compared with Vector4's own equality, so any tolerance applies to each column
    // separately, not to the matrix as a whole.
    if (!(a.GetColumn(column) == b.GetColumn(column))) return false;
  }
  return true;
}

}  // namespace engine
