/*
 * Both directions work one code point at a time; the engine's decoder moves the byte index itself,
 * so the loops carry no step of their own.
 */
#include "ui/detail/utf8.h"

#include "engine/core/text.h"
#include "engine/ui/code_points.h"

namespace Brimwick::detail {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(engine::NextCodePoint(text.data(), text.size(), i));
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) engine::AppendUtf8(out, c);
  return out;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n)
    engine::NextCodePoint(text.data(), text.size(), i);
  // The view shares the caller's bytes and must not outlive them.
  return text.substr(0, i);
}

}  // namespace Brimwick::detail
