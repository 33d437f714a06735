#pragma once
// Base64 (standard alphabet, "=" padding) for the configuration's stored account name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::detail {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Decodes strictly: blanks, tabs and line breaks are skipped; otherwise only the 64 letters, with "="
// padding at the end that completes a group of four. engine::FormatError otherwise; the message never
// quotes the input, which may be a secret.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace foundation::detail
