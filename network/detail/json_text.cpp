/*
 * Decodes UTF-8 one code point at a time and appends it as quoted, ASCII-only JSON text.
 */
#include "network/detail/json_text.h"

#include <fmt/format.h>

#include <cstdint>

#include "foundation/text/encoding.h"

namespace network_detail {

void AppendJsonString(std::string& out, std::string_view text) {
  // Made valid first, so the loop can take the length from the lead byte and read valid[i + k]
  // without a bounds check.
  const std::string valid =
      Quillmore::Encoding::GetString({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  auto escape = [&](unsigned unit) { out += fmt::format("\\u{:04x}", unit); };
  out += '"';
  for (std::size_t i = 0; i < valid.size();) {
    const auto c = static_cast<unsigned char>(valid[i]);
    char32_t cp;
    std::size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if (c < 0xE0) {
      cp = c & 0x1F, n = 2;
    } else if (c < 0xF0) {
      cp = c & 0x0F, n = 3;
    } else {
      cp = c & 0x07, n = 4;
    }
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    i += n;
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else if (cp <= 0xFFFF) {
      escape(static_cast<unsigned>(cp));
    } else {
      const char32_t v = cp - 0x10000;
      escape(0xD800 + static_cast<unsigned>(v >> 10));
      escape(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    }
  }
  out += '"';
}

}  // namespace network_detail
