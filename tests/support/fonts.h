#pragma once
// The font tests measure text with: DejaVu Sans as Debian's fonts-dejavu-core ships it (the build finds
// it and passes its path as ZR5_TEST_FONT).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/asset/font.h"

namespace zr5::test {

inline std::vector<std::uint8_t> TestFontBytes() {
  std::ifstream in(ZR5_TEST_FONT, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the test font " ZR5_TEST_FONT);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A font asset over the test font's bytes.
inline std::shared_ptr<engine::Font> TestFont() {
  const std::vector<std::uint8_t> bytes = TestFontBytes();
  return std::make_shared<engine::Font>(std::span<const std::uint8_t>(bytes));
}

}  // namespace zr5::test
