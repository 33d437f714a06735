#pragma once
// Rotations as unit quaternions in the left-handed, y-up, z-forward world; angles in degrees.
// Euler angles apply z first, then x, then y: Euler(x, y, z) = AngleAxis(y, Up) * AngleAxis(x, Right) *
// AngleAxis(z, Forward). So Euler(0, 90, 0) turns Forward to Right and Euler(90, 0, 0) turns it to Down.

#include <string>

#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  static const Quaternion Identity;

  // Rotation by `degrees` about `axis` (normalised here); Identity for a zero axis.
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
  // The rotation whose z axis points along `forward` and whose y axis lies in the plane of forward and
  // `upwards`. Identity for a zero forward; when upwards is zero or parallel to forward, the smallest
  // rotation from Forward to forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::Up);
  // The smallest rotation that turns the direction `from` into `to`. Identity when either is zero;
  // opposite directions turn 180 degrees about the up axis, or about the right axis for vertical ones.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);

  // Euler angles (x, y, z) that give this rotation back, each in [0, 360). x is taken in -90..90
  // (reported as 0..90 and 270..360). At the poles, x = 90 and x = 270, only y - z (or y + z) is
  // defined: z is reported as 0 and y carries the whole turn.
  Vector3 EulerAngles() const;
  // Angle in degrees 0..360 and unit axis; the axis is Right for no rotation.
  void ToAngleAxis(float& angle, Vector3& axis) const;
  // The opposite rotation (the conjugate over the squared norm); Identity for a zero quaternion.
  Quaternion Inverse() const;
  // Unit length; Identity when the norm is (nearly) zero.
  Quaternion Normalized() const;
  void Normalize() { *this = Normalized(); }
  // "(x, y, z, w)" with one decimal per component.
  std::string ToString() const;

  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The angle in degrees, 0..180, of the rotation that takes a to b.
  static float Angle(Quaternion a, Quaternion b);
  // Spherical interpolation along the shorter arc; the result is unit. Slerp clamps t to 0..1.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear interpolation along the shorter arc; t is clamped.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  // from turned towards to by at most maxDegreesDelta, never past it (a negative delta turns away).
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  // Hamilton product: rotating by b first, then by a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  constexpr Quaternion& operator*=(Quaternion b) { return *this = *this * b; }
  // v rotated by the (unit) quaternion q.
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
  }
  // Equal when the dot product exceeds 1 - 1e-6 (so q and -q, the same rotation, do not compare equal).
  friend constexpr bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - 1e-6f; }
};

inline constexpr Quaternion Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace engine
