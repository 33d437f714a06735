#include "engine/math/quaternion.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/math/detail/rotation_basis.h"
#include "engine/math/math.h"

namespace engine {

namespace {

// Within this relative distance of x = +-90 degrees the split between y and z is noise, so z is set
// to 0 and y takes the whole turn. It keeps the error from either side below about 0.03 degrees.
constexpr float kEulerPoleThreshold = 1e-4f;

// Degrees wrapped into [0, 360), without negative zero.
float WrapDegrees(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees + 0.0f;
}

Quaternion Scaled(Quaternion q, float s) {
  return {q.x * s, q.y * s, q.z * s, q.w * s};
}
Quaternion Sum(Quaternion a, Quaternion b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Quaternion Negated(Quaternion q) {
  return {-q.x, -q.y, -q.z, -q.w};
}
float Norm(Quaternion q) {
  return std::sqrt(Quaternion::Dot(q, q));
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 unit = axis.Normalized();
  if (unit.SqrMagnitude() == 0.0f) return Identity;
  const float half = degrees * Math::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward), multiplied out.
  const float hx = x * Math::Deg2Rad * 0.5f, hy = y * Math::Deg2Rad * 0.5f, hz = z * Math::Deg2Rad * 0.5f;
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::EulerAngles() const {
  // With half angles a = x/2, b = y/2, c = z/2, Euler(x, y, z) satisfies
  //   (w + x) + i(z - y) = (cos a + sin a) e^(i(c - b))
  //   (w - x) + i(z + y) = (cos a - sin a) e^(i(c + b))
  // so c - b and c + b come from two atan2 calls that stay well conditioned up to the poles, where one
  // of the two magnitudes vanishes (x = 90: the second; x = 270: the first). Both are scale invariant,
  // so the quaternion need not be exactly unit, and q and -q give the same angles.
  const float reD = w + this->x, imD = this->z - this->y;
  const float reS = w - this->x, imS = this->z + this->y;
  const float m1 = std::sqrt(reD * reD + imD * imD);
  const float m2 = std::sqrt(reS * reS + imS * imS);
  const float norm = std::sqrt((m1 * m1 + m2 * m2) * 0.5f);
  if (norm == 0.0f || !std::isfinite(norm)) return Vector3::Zero;
  // sin x = (m1^2 - m2^2) / 2 and cos x = m1 * m2 (times the squared norm), with cos x >= 0.
  const float ex = std::atan2(2.0f * (w * this->x - this->y * this->z), m1 * m2);
  float ey, ez;
  if (m2 < kEulerPoleThreshold * norm) {
    ey = -2.0f * std::atan2(imD, reD);  // x = 90: only y - z is defined
    ez = 0.0f;
  } else if (m1 < kEulerPoleThreshold * norm) {
    ey = 2.0f * std::atan2(imS, reS);  // x = 270: only y + z is defined
    ez = 0.0f;
  } else {
    const float difference = std::atan2(imD, reD);  // c - b
    const float sum = std::atan2(imS, reS);         // c + b
    ey = sum - difference;
    ez = sum + difference;
  }
  return {WrapDegrees(ex * Math::Rad2Deg), WrapDegrees(ey * Math::Rad2Deg), WrapDegrees(ez * Math::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const float s = std::sqrt(x * x + y * y + z * z);
  angle = 2.0f * std::atan2(s, w) * Math::Rad2Deg;
  axis = s > 1e-12f ? Vector3(x / s, y / s, z / s) : Vector3::Right;
}

Quaternion Quaternion::Inverse() const {
  const float sqrNorm = Dot(*this, *this);
  if (!(sqrNorm > 0.0f) || !std::isfinite(sqrNorm)) return Identity;
  return {-x / sqrNorm, -y / sqrNorm, -z / sqrNorm, w / sqrNorm};
}

Quaternion Quaternion::Normalized() const {
  const float norm = Norm(*this);
  if (!(norm > Math::Epsilon) || !std::isfinite(norm)) return Identity;
  return {x / norm, y / norm, z / norm, w / norm};
}

std::string Quaternion::ToString() const {
  return fmt::format("({:.1f}, {:.1f}, {:.1f}, {:.1f})", x, y, z, w);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const Quaternion r = a.Inverse() * b;
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(s, std::fabs(r.w)) * Math::Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Math::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = a.Normalized();
  b = b.Normalized();
  if (Dot(a, b) < 0.0f) b = Negated(b);  // the shorter arc
  // The angle between the two unit 4-vectors from the chords |a - b| and |a + b|, accurate at both ends.
  const float theta = 2.0f * std::atan2(Norm(Sum(a, Negated(b))), Norm(Sum(a, b)));
  const float sinTheta = std::sin(theta);
  if (sinTheta < 1e-6f) return Sum(a, Scaled(Sum(b, Negated(a)), t)).Normalized();
  const float weightA = std::sin((1.0f - t) * theta) / sinTheta;
  const float weightB = std::sin(t * theta) / sinTheta;
  return Sum(Scaled(a, weightA), Scaled(b, weightB)).Normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Math::Clamp01(t);
  if (Dot(a, b) < 0.0f) b = Negated(b);
  return Sum(Scaled(a, 1.0f - t), Scaled(b, t)).Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  const Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return Identity;
  const Vector3 right = Vector3::Cross(upwards, f);
  const float rightLength = right.Magnitude();
  if (!(rightLength > 1e-5f * upwards.Magnitude())) return FromToRotation(Vector3::Forward, f);
  const Vector3 r = right / rightLength;
  return detail::QuaternionFromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized();
  const Vector3 b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity;
  const float dot = Vector3::Dot(a, b);
  const Vector3 cross = Vector3::Cross(a, b);
  if (dot < 0.0f && cross.Magnitude() < 1e-6f) {
    // Opposite: any axis at right angles works; prefer the up axis so a horizontal turn stays level.
    Vector3 axis = Vector3::ProjectOnPlane(Vector3::Up, a).Normalized();
    if (axis.SqrMagnitude() == 0.0f) axis = Vector3::ProjectOnPlane(Vector3::Right, a).Normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // (a x b, 1 + a . b) is the rotation by the angle between them, at twice the length.
  return Quaternion(cross.x, cross.y, cross.z, 1.0f + dot).Normalized();
}

}  // namespace engine
