#pragma once
// Fixed-size little-endian byte layouts of the engine's small value types, a file format shared by whatever
// writes and reads them. Every float is an IEEE 754 single, least significant byte first:
//
//   Vector2 8 (x, y)   Vector3 12 (x, y, z)   Vector4 and Quaternion 16 (x, y, z, w)
//   Bounds 24 (centre, then the full size, not the extents)   Color32 4 (a, r, g, b)
//   Matrix4x4 64 (m00 m01 m02 m03, m10 ... m13, m20 ... m23, m30 ... m33: row by row)
//
// The readers take the bytes at `pos` and move no cursor; a range that runs past the end throws
// engine::ArgumentError and reads nothing. Not visible to scripts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

class BitHelper {
 public:
  BitHelper() = delete;

  using Bytes = std::span<const std::uint8_t>;

  static std::array<std::uint8_t, 8> getBytes(const engine::Vector2& value);
  static std::array<std::uint8_t, 12> getBytes(const engine::Vector3& value);
  static std::array<std::uint8_t, 16> getBytes(const engine::Vector4& value);
  static std::array<std::uint8_t, 16> getBytes(const engine::Quaternion& value);
  static std::array<std::uint8_t, 24> getBytes(const engine::Bounds& value);
  static std::array<std::uint8_t, 4> getBytes(const engine::Color32& value);
  static std::array<std::uint8_t, 64> getBytes(const engine::Matrix4x4& value);

  static engine::Vector2 ToVector2(Bytes buf, std::size_t pos);
  static engine::Vector3 ToVector3(Bytes buf, std::size_t pos);
  static engine::Vector4 ToVector4(Bytes buf, std::size_t pos);
  static engine::Quaternion ToQuaternion(Bytes buf, std::size_t pos);
  // The centre from pos, the size from pos + 12.
  static engine::Bounds ToBounds(Bytes bytes, std::size_t pos);
  static engine::Color32 ToColor32(Bytes buf, std::size_t pos);
  static engine::Matrix4x4 ToMatrix(Bytes buf, std::size_t pos);
};
