/*
 * Implements the out-of-line parts of the float and integer vector types: checked indexing,
 * lengths, text, angles, interpolation and projection. The methods are stateless apart from the
 * mutable index operators, which hand out a reference into the vector. Clamped interpolation
 * limits t and passes it on to the unclamped form, and the angle methods feed cross and dot
 * products into one shared helper. Integer vectors convert to their float counterparts for lengths
 * and distances. Degenerate input, such as a zero vector to normalise or project onto, is tested
 * before the division it would spoil.
 */
#include "engine/math/vector.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "engine/math/math.h"

namespace engine {

namespace {

// Below this product of squared lengths an angle is meaningless and reads as 0.
constexpr float kAngleDenominatorEpsilon = 1e-15f;

// Builds the exception without throwing it, so each index operator ends in a visible throw and
// needs no return value after its switch.
std::out_of_range BadIndex(const char* type) {
  return std::out_of_range(fmt::format("Invalid {} index!", type));
}

// The unsigned angle from the two lengths' product, the cross product's length and the dot product.
// atan2 stays accurate near 0 and 180 degrees, where acos of the dot product loses most digits.
float AngleFrom(float sqrProduct, float crossLength, float dot) {
  // The root turns the product of squared lengths into the product of the lengths themselves, and
  // that is what the threshold tests: two vectors of length 1e-8 give 1e-16 and read as 0.
  if (std::sqrt(sqrProduct) < kAngleDenominatorEpsilon) return 0.0f;
  // Both arguments carry the same factor, the product of the lengths, which atan2 cancels, so
  // callers need not normalise. A non-negative crossLength keeps the result within 0..180.
  return std::atan2(crossLength, dot) * Math::Rad2Deg;
}

}  // namespace

// Vector2

float& Vector2::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
  }
  throw BadIndex("Vector2");
}

float Vector2::operator[](int index) const {
  // Casting const away is harmless here because the other overload only selects a component, and
  // its value is copied out before anything could write through the reference.
  return const_cast<Vector2&>(*this)[index];
}

float Vector2::Magnitude() const {
  return std::sqrt(SqrMagnitude());
}

Vector2 Vector2::Normalized() const {
  const float magnitude = Magnitude();
  // The strict comparison also sends a NaN magnitude to Zero.
  return magnitude > kVectorNormalizeEpsilon ? *this / magnitude : Zero;
}

std::string Vector2::ToString() const {
  return fmt::format("({:.1f}, {:.1f})", x, y);
}

float Vector2::Distance(Vector2 a, Vector2 b) {
  return (a - b).Magnitude();
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, Math::Clamp01(t));
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  const Vector2 toTarget = target - current;
  const float sqrDistance = toTarget.SqrMagnitude();
  // The zero test keeps the division below from being 0/0. The sign test is needed because
  // squaring hides a negative step: -5 would otherwise count as reaching a target 5 away, whereas
  // it should move away from it.
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  // From (0, 0) towards (3, 4) with a step of 2, the distance is 5 and the result is (1.2, 1.6).
  return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  // The z component of the 3D cross product; its sign tells the turn's direction, which the
  // unsigned angle drops through fabs.
  const float cross = from.x * to.y - from.y * to.x;
  return AngleFrom(from.SqrMagnitude() * to.SqrMagnitude(), std::fabs(cross), Dot(from, to));
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // Parallel and exactly opposite vectors have a cross product of 0, so their result depends on
  // what Math::Sign returns for 0.
  return Angle(from, to) * Math::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::Reflect(Vector2 inDirection, Vector2 inNormal) {
  // inNormal must have unit length, since it enters twice and is not normalised here. Direction
  // (1, -1) with normal (0, 1) has dot -1 and gives (0, 2) + (1, -1) = (1, 1); the opposite normal
  // gives the same.
  return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  const float sqrMagnitude = v.SqrMagnitude();
  // A zero vector leaves here too, as 0 is never above a square, so the division below has a
  // non-zero length.
  if (sqrMagnitude <= maxLength * maxLength) return v;
  return v / std::sqrt(sqrMagnitude) * maxLength;
}

// Vector3

float& Vector3::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
  }
  throw BadIndex("Vector3");
}

float Vector3::operator[](int index) const {
  return const_cast<Vector3&>(*this)[index];
}

float Vector3::Magnitude() const {
  return std::sqrt(SqrMagnitude());
}

Vector3 Vector3::Normalized() const {
  const float magnitude = Magnitude();
  return magnitude > kVectorNormalizeEpsilon ? *this / magnitude : Zero;
}

std::string Vector3::ToString() const {
  // One decimal is lossy, 0.04 prints as 0.0, so the text suits display and not storing values.
  return fmt::format("({:.1f}, {:.1f}, {:.1f})", x, y, z);
}

float Vector3::Distance(Vector3 a, Vector3 b) {
  return (a - b).Magnitude();
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, Math::Clamp01(t));
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 toTarget = target - current;
  const float sqrDistance = toTarget.SqrMagnitude();
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  // The cross product's length is the lengths' product times the sine, and the dot product is the
  // same times the cosine.
  return AngleFrom(from.SqrMagnitude() * to.SqrMagnitude(), Cross(from, to).Magnitude(), Dot(from, to));
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // Only the sign of the product with axis counts, so axis need not be a unit vector. The size is
  // the full angle between the vectors, not the angle as seen along axis.
  return Angle(from, to) * Math::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqrMagnitude = Dot(onNormal, onNormal);
  if (sqrMagnitude < Math::Epsilon) return Zero;
  // Dividing by the squared length makes up for both uses of onNormal, so it may have any length
  // above the cutoff: (3, 4, 0) onto (2, 0, 0) gives (12, 0, 0) / 4 = (3, 0, 0).
  return onNormal * Dot(v, onNormal) / sqrMagnitude;
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  // With a planeNormal too short to project onto, Project returns Zero and v comes back unchanged.
  return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) {
  return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float sqrMagnitude = v.SqrMagnitude();
  if (sqrMagnitude <= maxLength * maxLength) return v;
  return v / std::sqrt(sqrMagnitude) * maxLength;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  return SlerpUnclamped(a, b, Math::Clamp01(t));
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float lengthA = a.Magnitude();
  const float lengthB = b.Magnitude();
  // A vector this short has no usable direction to turn from or to, so the components are blended
  // instead; this also protects the divisions below.
  if (lengthA <= kVectorNormalizeEpsilon || lengthB <= kVectorNormalizeEpsilon) return LerpUnclamped(a, b, t);
  const float length = Math::LerpUnclamped(lengthA, lengthB, t);
  const Vector3 from = a / lengthA;
  const Vector3 to = b / lengthB;
  const float dot = Dot(from, to);
  // The unit vector at right angles to `from` in the plane of the turn, towards `to`.
  Vector3 towards = Cross(Cross(from, to), from);
  // `from` is a unit vector perpendicular to the inner cross product, so this length is the sine
  // of the angle between the directions.
  const float sinAngle = towards.Magnitude();
  if (sinAngle < 1e-6f) {
    // Nearly equal directions make `towards` too short to normalise reliably, while a straight
    // blend is as good as an arc.
    if (dot > 0.0f) return LerpUnclamped(from, to, t).Normalized() * length;
    // Opposite directions span no plane: turn about the up axis, or about the right axis for vertical
    // vectors, so that a horizontal turn stays horizontal.
    towards = Cross(Up, from);
    // Up crossed with a vertical `from` is almost zero. For Forward the first choice gives Right,
    // so a turn from Forward to Back passes through Right.
    if (towards.SqrMagnitude() < 1e-6f) towards = Cross(Right, from);
    towards = towards.Normalized();
  } else {
    towards = towards / sinAngle;
  }
  // In the opposite case sinAngle is still near 0 and dot near -1, so atan2 yields the half turn.
  const float angle = std::atan2(sinAngle, dot) * t;
  // `from` and `towards` are perpendicular unit vectors, so the sum has length 1 before scaling.
  // From (2, 0, 0) to (0, 0, 4) at t = 0.5, the angle is 45 degrees and the length 3, giving about
  // (2.12, 0, 2.12).
  return (from * std::cos(angle) + towards * std::sin(angle)) * length;
}

// Vector4

float& Vector4::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return w;
  }
  throw BadIndex("Vector4");
}

float Vector4::operator[](int index) const {
  return const_cast<Vector4&>(*this)[index];
}

float Vector4::Magnitude() const {
  return std::sqrt(SqrMagnitude());
}

Vector4 Vector4::Normalized() const {
  const float magnitude = Magnitude();
  return magnitude > kVectorNormalizeEpsilon ? *this / magnitude : Zero;
}

std::string Vector4::ToString() const {
  return fmt::format("({:.1f}, {:.1f}, {:.1f}, {:.1f})", x, y, z, w);
}

float Vector4::Distance(Vector4 a, Vector4 b) {
  return (a - b).Magnitude();
}

Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
  return LerpUnclamped(a, b, Math::Clamp01(t));
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
  const Vector4 toTarget = target - current;
  // w counts towards the distance like the other components, so the step is shared among all four.
  const float sqrDistance = toTarget.SqrMagnitude();
  if (sqrDistance == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector4 Vector4::Project(Vector4 v, Vector4 onNormal) {
  const float sqrMagnitude = Dot(onNormal, onNormal);
  if (sqrMagnitude < Math::Epsilon) return Zero;
  return onNormal * Dot(v, onNormal) / sqrMagnitude;
}

// Vector2Int

int& Vector2Int::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
  }
  throw BadIndex("Vector2Int");
}

int Vector2Int::operator[](int index) const {
  return const_cast<Vector2Int&>(*this)[index];
}

float Vector2Int::Magnitude() const {
  // Converting first means the squares are taken in float: a component of 50000 would overflow a
  // 32-bit int when squared.
  return Vector2(*this).Magnitude();
}

std::string Vector2Int::ToString() const {
  return fmt::format("({}, {})", x, y);
}

float Vector2Int::Distance(Vector2Int a, Vector2Int b) {
  // Subtraction happens after conversion, so it cannot overflow int, but components beyond 2^24
  // may be rounded: 16777216 and 16777217 become the same float.
  return Vector2::Distance(Vector2(a), Vector2(b));
}

Vector2Int Vector2Int::FloorToInt(Vector2 v) {
  // Flooring goes towards negative infinity, unlike a cast: -0.5 becomes -1, not 0, which keeps
  // grid cells evenly sized across the origin.
  return {Math::FloorToInt(v.x), Math::FloorToInt(v.y)};
}
Vector2Int Vector2Int::CeilToInt(Vector2 v) {
  return {Math::CeilToInt(v.x), Math::CeilToInt(v.y)};
}
Vector2Int Vector2Int::RoundToInt(Vector2 v) {
  return {Math::RoundToInt(v.x), Math::RoundToInt(v.y)};
}

// Vector3Int

int& Vector3Int::operator[](int index) {
  switch (index) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
  }
  throw BadIndex("Vector3Int");
}

int Vector3Int::operator[](int index) const {
  return const_cast<Vector3Int&>(*this)[index];
}

float Vector3Int::Magnitude() const {
  return Vector3(*this).Magnitude();
}

std::string Vector3Int::ToString() const {
  return fmt::format("({}, {}, {})", x, y, z);
}

float Vector3Int::Distance(Vector3Int a, Vector3Int b) {
  // As in the two-component version, differences are taken between floats, with the same rounding
  // of large components.
  return Vector3::Distance(Vector3(a), Vector3(b));
}

Vector3Int Vector3Int::FloorToInt(Vector3 v) {
  return {Math::FloorToInt(v.x), Math::FloorToInt(v.y), Math::FloorToInt(v.z)};
}
Vector3Int Vector3Int::CeilToInt(Vector3 v) {
  return {Math::CeilToInt(v.x), Math::CeilToInt(v.y), Math::CeilToInt(v.z)};
}
Vector3Int Vector3Int::RoundToInt(Vector3 v) {
  // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
  return {Math::RoundToInt(v.x), Math::RoundToInt(v.y), Math::RoundToInt(v.z)};
}

}  // namespace engine
