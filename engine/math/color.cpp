/*
 * Formats both colour types as text and converts float components to bytes.
 */
#include "engine/math/color.h"

#include <fmt/format.h>

#include "engine/math/math.h"

namespace engine {

namespace {

// Clamping before scaling keeps the result within a byte: 0.5 gives 127.5, which rounds to the
// even 128.
std::uint8_t ToByte(float component) {
  return static_cast<std::uint8_t>(Math::RoundToInt(Math::Clamp01(component) * 255.0f));
}

}  // namespace

std::string Color::ToString() const {
  return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", r, g, b, a);
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::string Color32::ToString() const {
  return fmt::format("RGBA({}, {}, {}, {})", r, g, b, a);
}

}  // namespace engine
