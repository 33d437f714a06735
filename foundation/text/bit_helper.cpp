#include "foundation/text/bit_helper.h"

#include <bit>
#include <string>

#include "engine/log/error.h"

namespace {

// The floats of a value in their stored order.
template <std::size_t N>
std::array<std::uint8_t, 4 * N> Pack(const std::array<float, N>& floats) {
  std::array<std::uint8_t, 4 * N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto bits = std::bit_cast<std::uint32_t>(floats[i]);
    for (std::size_t b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  }
  return out;
}

void Check(BitHelper::Bytes buf, std::size_t pos, std::size_t size, const char* what) {
  if (pos > buf.size() || buf.size() - pos < size)
    throw engine::ArgumentError(std::string("BitHelper.") + what + ": " + std::to_string(size) +
                                " bytes from offset " + std::to_string(pos) + " run past the end of " +
                                std::to_string(buf.size()) + " bytes");
}

template <std::size_t N>
std::array<float, N> Unpack(BitHelper::Bytes buf, std::size_t pos, const char* what) {
  Check(buf, pos, 4 * N, what);
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(buf[pos + 4 * i + b]) << (8 * b);
    out[i] = std::bit_cast<float>(bits);
  }
  return out;
}

}  // namespace

std::array<std::uint8_t, 8> BitHelper::getBytes(const engine::Vector2& v) {
  return Pack<2>({v.x, v.y});
}

std::array<std::uint8_t, 12> BitHelper::getBytes(const engine::Vector3& v) {
  return Pack<3>({v.x, v.y, v.z});
}

std::array<std::uint8_t, 16> BitHelper::getBytes(const engine::Vector4& v) {
  return Pack<4>({v.x, v.y, v.z, v.w});
}

std::array<std::uint8_t, 16> BitHelper::getBytes(const engine::Quaternion& q) {
  return Pack<4>({q.x, q.y, q.z, q.w});
}

std::array<std::uint8_t, 24> BitHelper::getBytes(const engine::Bounds& b) {
  const engine::Vector3 size = b.Size();
  return Pack<6>({b.center.x, b.center.y, b.center.z, size.x, size.y, size.z});
}

std::array<std::uint8_t, 4> BitHelper::getBytes(const engine::Color32& c) {
  return {c.a, c.r, c.g, c.b};
}

std::array<std::uint8_t, 64> BitHelper::getBytes(const engine::Matrix4x4& m) {
  std::array<float, 16> rows{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) rows[static_cast<std::size_t>(4 * r + c)] = m(r, c);
  return Pack<16>(rows);
}

engine::Vector2 BitHelper::ToVector2(Bytes buf, std::size_t pos) {
  const auto f = Unpack<2>(buf, pos, "ToVector2");
  return {f[0], f[1]};
}

engine::Vector3 BitHelper::ToVector3(Bytes buf, std::size_t pos) {
  const auto f = Unpack<3>(buf, pos, "ToVector3");
  return {f[0], f[1], f[2]};
}

engine::Vector4 BitHelper::ToVector4(Bytes buf, std::size_t pos) {
  const auto f = Unpack<4>(buf, pos, "ToVector4");
  return {f[0], f[1], f[2], f[3]};
}

engine::Quaternion BitHelper::ToQuaternion(Bytes buf, std::size_t pos) {
  const auto f = Unpack<4>(buf, pos, "ToQuaternion");
  return {f[0], f[1], f[2], f[3]};
}

engine::Bounds BitHelper::ToBounds(Bytes bytes, std::size_t pos) {
  const auto f = Unpack<6>(bytes, pos, "ToBounds");
  return engine::Bounds::FromCenterSize({f[0], f[1], f[2]}, {f[3], f[4], f[5]});
}

engine::Color32 BitHelper::ToColor32(Bytes buf, std::size_t pos) {
  Check(buf, pos, 4, "ToColor32");
  return {buf[pos + 1], buf[pos + 2], buf[pos + 3], buf[pos]};
}

engine::Matrix4x4 BitHelper::ToMatrix(Bytes buf, std::size_t pos) {
  const auto f = Unpack<16>(buf, pos, "ToMatrix");
  engine::Matrix4x4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m(r, c) = f[static_cast<std::size_t>(4 * r + c)];
  return m;
}
