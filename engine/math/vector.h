#pragma once
// Two-, three- and four-component float vectors and two- and three-component integer vectors.
// The world is left-handed with y up and z forward: Cross(Right, Up) is Forward. Angles are in degrees.

#include <string>

namespace engine {

struct Vector3;
struct Vector4;
struct Vector2Int;
struct Vector3Int;

// Vectors closer than this squared distance (1e-5 squared) compare equal.
inline constexpr float kVectorEqualSqrDistance = 9.99999944e-11f;
// Vectors of this magnitude or less normalise to zero.
inline constexpr float kVectorNormalizeEpsilon = 1e-5f;

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x, float y) : x(x), y(y) {}
  // Drops z (and w).
  constexpr explicit Vector2(const Vector3& v);
  constexpr explicit Vector2(const Vector4& v);
  constexpr explicit Vector2(const Vector2Int& v);

  static const Vector2 Zero;
  static const Vector2 One;
  static const Vector2 Up;
  static const Vector2 Down;
  static const Vector2 Left;
  static const Vector2 Right;

  // 0 is x, 1 is y; any other index throws std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const;
  // The unit vector in this direction; zero when the magnitude is 1e-5 or less.
  Vector2 Normalized() const;
  void Normalize() { *this = Normalized(); }
  // "(x, y)" with one decimal per component.
  std::string ToString() const;

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static float Distance(Vector2 a, Vector2 b);
  // t is clamped to 0..1.
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  // current moved towards target by at most maxDistanceDelta, never past it.
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
  static float Angle(Vector2 from, Vector2 to);
  // Angle with the sign of the turn: positive counter-clockwise (x towards y).
  static float SignedAngle(Vector2 from, Vector2 to);
  static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal);
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  static constexpr Vector2 Min(Vector2 a, Vector2 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }

  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
  friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
  friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
  constexpr Vector2& operator+=(Vector2 b) { return *this = *this + b; }
  constexpr Vector2& operator-=(Vector2 b) { return *this = *this - b; }
  constexpr Vector2& operator*=(float d) { return *this = *this * d; }
  constexpr Vector2& operator/=(float d) { return *this = *this / d; }
  // Approximate: equal when closer than 1e-5.
  friend constexpr bool operator==(Vector2 a, Vector2 b) {
    return (a - b).SqrMagnitude() < kVectorEqualSqrDistance;
  }
};

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x, float y, float z = 0.0f) : x(x), y(y), z(z) {}
  constexpr explicit Vector3(const Vector2& v, float z = 0.0f) : x(v.x), y(v.y), z(z) {}
  // Drops w.
  constexpr explicit Vector3(const Vector4& v);
  constexpr explicit Vector3(const Vector3Int& v);

  static const Vector3 Zero;
  static const Vector3 One;
  static const Vector3 Up;
  static const Vector3 Down;
  static const Vector3 Left;
  static const Vector3 Right;
  static const Vector3 Forward;
  static const Vector3 Back;

  // 0 is x, 1 is y, 2 is z; any other index throws std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const;
  // The unit vector in this direction; zero when the magnitude is 1e-5 or less.
  Vector3 Normalized() const;
  void Normalize() { *this = Normalized(); }
  // "(x, y, z)" with one decimal per component.
  std::string ToString() const;

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b);
  // t is clamped to 0..1.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // current moved towards target by at most maxDistanceDelta, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  // Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
  static float Angle(Vector3 from, Vector3 to);
  // Angle with the sign of the turn about `axis`: positive in the sense of a positive rotation about it
  // (Forward to Right about Up is +90).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  // The part of v along onNormal; zero when onNormal is zero.
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  // Turns the direction of a into that of b while the length goes linearly from |a| to |b|; t is
  // clamped. Opposite directions turn through the horizontal (about the up axis) when they can.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t);
  static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
  constexpr Vector3& operator+=(Vector3 b) { return *this = *this + b; }
  constexpr Vector3& operator-=(Vector3 b) { return *this = *this - b; }
  constexpr Vector3& operator*=(float d) { return *this = *this * d; }
  constexpr Vector3& operator/=(float d) { return *this = *this / d; }
  // Approximate: equal when closer than 1e-5.
  friend constexpr bool operator==(Vector3 a, Vector3 b) {
    return (a - b).SqrMagnitude() < kVectorEqualSqrDistance;
  }
};

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x, float y, float z, float w = 0.0f) : x(x), y(y), z(z), w(w) {}
  constexpr explicit Vector4(const Vector2& v, float z = 0.0f, float w = 0.0f) : x(v.x), y(v.y), z(z), w(w) {}
  constexpr explicit Vector4(const Vector3& v, float w = 0.0f) : x(v.x), y(v.y), z(v.z), w(w) {}

  static const Vector4 Zero;
  static const Vector4 One;

  // 0 is x, 1 is y, 2 is z, 3 is w; any other index throws std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const;
  // The unit vector in this direction; zero when the magnitude is 1e-5 or less.
  Vector4 Normalized() const;
  void Normalize() { *this = Normalized(); }
  // "(x, y, z, w)" with one decimal per component.
  std::string ToString() const;

  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static float Distance(Vector4 a, Vector4 b);
  // t is clamped to 0..1.
  static Vector4 Lerp(Vector4 a, Vector4 b, float t);
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
  // The part of v along onNormal; zero when onNormal is zero.
  static Vector4 Project(Vector4 v, Vector4 onNormal);
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
  }

  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  }
  friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
  constexpr Vector4& operator+=(Vector4 b) { return *this = *this + b; }
  constexpr Vector4& operator-=(Vector4 b) { return *this = *this - b; }
  constexpr Vector4& operator*=(float d) { return *this = *this * d; }
  constexpr Vector4& operator/=(float d) { return *this = *this / d; }
  // Approximate: equal when closer than 1e-5.
  friend constexpr bool operator==(Vector4 a, Vector4 b) {
    return (a - b).SqrMagnitude() < kVectorEqualSqrDistance;
  }
};

struct Vector2Int {
  int x = 0;
  int y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x, int y) : x(x), y(y) {}

  static const Vector2Int Zero;
  static const Vector2Int One;
  static const Vector2Int Up;
  static const Vector2Int Down;
  static const Vector2Int Left;
  static const Vector2Int Right;

  // 0 is x, 1 is y; any other index throws std::out_of_range.
  int& operator[](int index);
  int operator[](int index) const;

  constexpr int SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const;
  // "(x, y)".
  std::string ToString() const;

  static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
  static float Distance(Vector2Int a, Vector2Int b);
  static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  // Component-wise float-to-int conversions (rounding halves to even), saturating like Math's.
  static Vector2Int FloorToInt(Vector2 v);
  static Vector2Int CeilToInt(Vector2 v);
  static Vector2Int RoundToInt(Vector2 v);

  friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2Int operator-(Vector2Int a) { return {-a.x, -a.y}; }
  friend constexpr Vector2Int operator*(Vector2Int a, int d) { return {a.x * d, a.y * d}; }
  friend constexpr Vector2Int operator*(int d, Vector2Int a) { return {a.x * d, a.y * d}; }
  // Integer division, truncating towards zero.
  friend constexpr Vector2Int operator/(Vector2Int a, int d) { return {a.x / d, a.y / d}; }
  constexpr Vector2Int& operator+=(Vector2Int b) { return *this = *this + b; }
  constexpr Vector2Int& operator-=(Vector2Int b) { return *this = *this - b; }
  constexpr Vector2Int& operator*=(int d) { return *this = *this * d; }
  friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;
};

struct Vector3Int {
  int x = 0;
  int y = 0;
  int z = 0;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int x, int y, int z = 0) : x(x), y(y), z(z) {}

  static const Vector3Int Zero;
  static const Vector3Int One;
  static const Vector3Int Up;
  static const Vector3Int Down;
  static const Vector3Int Left;
  static const Vector3Int Right;
  static const Vector3Int Forward;
  static const Vector3Int Back;

  // 0 is x, 1 is y, 2 is z; any other index throws std::out_of_range.
  int& operator[](int index);
  int operator[](int index) const;

  constexpr int SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const;
  // "(x, y, z)".
  std::string ToString() const;

  static constexpr Vector3Int Scale(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3Int a, Vector3Int b);
  static constexpr Vector3Int Min(Vector3Int a, Vector3Int b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3Int Max(Vector3Int a, Vector3Int b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  // Component-wise float-to-int conversions (rounding halves to even), saturating like Math's.
  static Vector3Int FloorToInt(Vector3 v);
  static Vector3Int CeilToInt(Vector3 v);
  static Vector3Int RoundToInt(Vector3 v);

  friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3Int operator-(Vector3Int a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3Int operator*(Vector3Int a, int d) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3Int operator*(int d, Vector3Int a) { return {a.x * d, a.y * d, a.z * d}; }
  // Integer division, truncating towards zero.
  friend constexpr Vector3Int operator/(Vector3Int a, int d) { return {a.x / d, a.y / d, a.z / d}; }
  constexpr Vector3Int& operator+=(Vector3Int b) { return *this = *this + b; }
  constexpr Vector3Int& operator-=(Vector3Int b) { return *this = *this - b; }
  constexpr Vector3Int& operator*=(int d) { return *this = *this * d; }
  friend constexpr bool operator==(Vector3Int a, Vector3Int b) = default;
};

constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}
constexpr Vector2::Vector2(const Vector4& v) : x(v.x), y(v.y) {}
constexpr Vector2::Vector2(const Vector2Int& v) : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)) {}
constexpr Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}
constexpr Vector3::Vector3(const Vector3Int& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

inline constexpr Vector2 Vector2::Zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::One{1.0f, 1.0f};
inline constexpr Vector2 Vector2::Up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::Down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::Left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::Right{1.0f, 0.0f};

inline constexpr Vector3 Vector3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::Back{0.0f, 0.0f, -1.0f};

inline constexpr Vector4 Vector4::Zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::One{1.0f, 1.0f, 1.0f, 1.0f};

inline constexpr Vector2Int Vector2Int::Zero{0, 0};
inline constexpr Vector2Int Vector2Int::One{1, 1};
inline constexpr Vector2Int Vector2Int::Up{0, 1};
inline constexpr Vector2Int Vector2Int::Down{0, -1};
inline constexpr Vector2Int Vector2Int::Left{-1, 0};
inline constexpr Vector2Int Vector2Int::Right{1, 0};

inline constexpr Vector3Int Vector3Int::Zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::One{1, 1, 1};
inline constexpr Vector3Int Vector3Int::Up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::Down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::Left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::Right{1, 0, 0};
inline constexpr Vector3Int Vector3Int::Forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::Back{0, 0, -1};

}  // namespace engine
