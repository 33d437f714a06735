/*
 * Converts bytes to Base64 text with the crypto library and decodes such text with a strict loop
 * of its own, which gathers four symbols into 24 bits and emits three bytes.
 */
#include "foundation/detail/base64.h"

#include <openssl/evp.h>

#include "engine/log/error.h"

namespace foundation::detail {
namespace {

constexpr const char* kInvalid = "The input is not a valid Base-64 string";

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  // Four characters for every three bytes begun: 4 bytes give 4 * ((4 + 2) / 3) = 8.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (!bytes.empty()) {
    // EVP_EncodeBlock also writes a zero after the last character; it lands on the string's own
    // terminator.
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
  }
  return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') symbols += c;
  }
  if (symbols.size() % 4 != 0) throw engine::FormatError(kInvalid);
  // At most two signs count as padding, so in "A===" the first "=" reaches SextetOf and throws.
  std::size_t padding = 0;
  while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=') ++padding;

  std::vector<std::uint8_t> bytes;
  bytes.reserve(symbols.size() / 4 * 3);
  std::uint32_t group = 0;
  const std::size_t end = symbols.size() - padding;
  for (std::size_t i = 0; i < end; ++i) {
    const int sextet = SextetOf(symbols[i]);
    if (sextet < 0) throw engine::FormatError(kInvalid);
    group = (group << 6) | static_cast<std::uint32_t>(sextet);
    if (i % 4 == 3) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
    }
  }
  if (padding == 2) {
    // "TQ==" leaves 12 bits, 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, the letter M.
    bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (padding == 1) {
    // Three symbols leave 18 bits: the top 16 are the two bytes, the low 2 are dropped.
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return bytes;
}

}  // namespace foundation::detail
