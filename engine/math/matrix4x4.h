#pragma once
// 4x4 float matrices for transforms and projections. Stored column by column; element mRC is row R,
// column C, and matrices multiply column vectors: (A * B) * v = A * (B * v).

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

struct Matrix4x4 {
  float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
  float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
  float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
  float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

  constexpr Matrix4x4() = default;
  constexpr Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
      : m00(column0.x),
        m10(column0.y),
        m20(column0.z),
        m30(column0.w),
        m01(column1.x),
        m11(column1.y),
        m21(column1.z),
        m31(column1.w),
        m02(column2.x),
        m12(column2.y),
        m22(column2.z),
        m32(column2.w),
        m03(column3.x),
        m13(column3.y),
        m23(column3.z),
        m33(column3.w) {}

  static const Matrix4x4 Identity;
  static const Matrix4x4 Zero;

  // Element at row, column (each 0..3); other indexes throw std::out_of_range.
  float& operator()(int row, int column);
  float operator()(int row, int column) const;
  // Element by column-major index: row + 4 * column, 0..15; other indexes throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  // Columns and rows 0..3; other indexes throw std::out_of_range.
  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);

  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Translate(Vector3 offset);
  static Matrix4x4 Rotate(Quaternion rotation);
  static Matrix4x4 Scale(Vector3 scale);
  // The usual OpenGL-style clip matrix for a camera looking down -z: points on the near plane map to
  // z = -1 and on the far plane to z = +1 after the divide by w. fieldOfView is vertical, in degrees.
  static Matrix4x4 Perspective(float fieldOfView, float aspect, float zNear, float zFar);
  // The OpenGL-style orthographic clip matrix: the box maps to -1..1 on every axis, z = -near to -1.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // The placement of an object at `from` facing `to` (its local-to-world matrix, not a view matrix):
  // column 2 points from `from` to `to`, column 1 lies in the plane of that and `up`, column 3 is
  // `from`. As LookRotation for a zero or parallel direction.
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

  // The general inverse; Zero for a singular matrix.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  float Determinant() const;
  // The rotation of the upper 3x3 with scale taken out. A mirroring matrix (negative determinant)
  // counts as x scaled by -1, so TRS(t, Rotation(), LossyScale()) rebuilds any matrix without shear.
  Quaternion Rotation() const;
  // Lengths of the first three columns, x negated for a mirroring matrix; only exact without shear.
  Vector3 LossyScale() const;

  // The point transformed with the divide by w (for projections).
  Vector3 MultiplyPoint(Vector3 point) const;
  // The point transformed by an affine matrix: the bottom row is taken as (0, 0, 0, 1).
  Vector3 MultiplyPoint3x4(Vector3 point) const;
  // The direction transformed by the upper 3x3, without translation.
  Vector3 MultiplyVector(Vector3 vector) const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& m, Vector4 v);
  // Approximate: every column equal as Vector4 (closer than 1e-5).
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
};

inline constexpr Matrix4x4 Matrix4x4::Identity{
    {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr Matrix4x4 Matrix4x4::Zero{};

}  // namespace engine
