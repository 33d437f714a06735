#pragma once
// The UTF-8 text codec. Texts in this system are std::string holding UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmore {

class Encoding {
 public:
  // The UTF-8 bytes of a text, without byte-order mark. The text is UTF-8 already, so this is a copy.
  static std::vector<std::uint8_t> GetBytes(std::string_view s);

  // The text of UTF-8 bytes. Every invalid sequence (a stray or truncated byte run, an overlong form, a
  // surrogate, a value above U+10FFFF) becomes one U+FFFD per maximal invalid part, as the Unicode
  // standard recommends; a byte-order mark is kept as the character U+FEFF.
  static std::string GetString(std::span<const std::uint8_t> bytes);
};

}  // namespace Quillmore
