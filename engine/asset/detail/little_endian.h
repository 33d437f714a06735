#pragma once
// Little-endian integers and IEEE single floats as this library's binary formats store them (the bundle
// container, pose clips). Callers check ranges before they read.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::detail {

inline std::uint64_t ReadLE(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
  return value;
}

inline void WriteLE(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PatchLE(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline float ReadFloatLE(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(ReadLE(bytes, at, 4)));
}

inline void WriteFloatLE(std::vector<std::uint8_t>& out, float value) {
  WriteLE(out, std::bit_cast<std::uint32_t>(value), 4);
}

}  // namespace engine::detail
