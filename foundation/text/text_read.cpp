#include "foundation/text/text_read.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/text.h"
#include "foundation/text/encoding.h"

namespace foundation {
namespace {

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the well-formed sequence of `length` bytes at `p`; 0xFFFFFFFF when it is not well formed.
char32_t Decode(const unsigned char* p, std::size_t length) {
  constexpr char32_t kBad = 0xFFFFFFFF;
  char32_t c;
  switch (length) {
    case 1:
      return p[0] < 0x80 ? p[0] : kBad;
    case 2:
      c = p[0] & 0x1F;
      break;
    case 3:
      c = p[0] & 0x0F;
      break;
    case 4:
      c = p[0] & 0x07;
      break;
    default:
      return kBad;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return kBad;
    c = (c << 6) | (p[i] & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBad;
  return c;
}

std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// What no UTF-8 text may hold (a surrogate, a value past U+10FFFF) is written as U+FFFD.
void AppendValidUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  engine::AppendUtf8(out, c);
}

std::string FromUtf16(std::span<const std::uint8_t> b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> char32_t {
    return bigEndian ? (b[i] << 8) | b[i + 1] : (b[i + 1] << 8) | b[i];
  };
  std::size_t i = 0;
  while (i + 1 < b.size()) {
    char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < b.size()) {
      char32_t next = unit(i);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
        i += 2;
      }
    }
    AppendValidUtf8(out, u);  // an unpaired surrogate becomes U+FFFD there
  }
  if (i < b.size()) AppendValidUtf8(out, 0xFFFD);
  return out;
}

std::string FromUtf32(std::span<const std::uint8_t> b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  std::size_t i = 0;
  for (; i + 3 < b.size(); i += 4) {
    char32_t c = bigEndian ? (char32_t{b[i]} << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]
                           : (char32_t{b[i + 3]} << 24) | (b[i + 2] << 16) | (b[i + 1] << 8) | b[i];
    AppendValidUtf8(out, c);
  }
  if (i < b.size()) AppendValidUtf8(out, 0xFFFD);
  return out;
}

bool StartsWith(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> mark) {
  return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
}

}  // namespace

std::string_view TrimWhite(std::string_view s) {
  auto bytes = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t begin = 0, end = s.size();
  while (begin < end) {
    std::size_t length = SequenceLength(bytes[begin]);
    if (length == 0 || begin + length > end || !IsWhiteSpace(Decode(bytes + begin, length))) break;
    begin += length;
  }
  while (end > begin) {
    // Step back over at most three continuation bytes to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (bytes[start] & 0xC0) == 0x80) --start;
    std::size_t length = end - start;
    if (SequenceLength(bytes[start]) != length || !IsWhiteSpace(Decode(bytes + start, length))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string_view DropCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view TrimAsciiWhite(std::string_view s) {
  constexpr std::string_view kBlanks = "\t\n\v\f\r ";
  const std::size_t begin = s.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kBlanks) - begin + 1);
}

std::string DecodeText(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return Quillmore::Encoding::GetString(bytes.subspan(3));
  if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(bytes.subspan(4), true);
  if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(bytes.subspan(4), false);
  if (StartsWith(bytes, {0xFE, 0xFF})) return FromUtf16(bytes.subspan(2), true);
  if (StartsWith(bytes, {0xFF, 0xFE})) return FromUtf16(bytes.subspan(2), false);
  return Quillmore::Encoding::GetString(bytes);
}

}  // namespace foundation
