#pragma once
// JSON texts of our own formats (templates, bundle entries) are parsed in one way: a text that is not JSON
// is a FormatError that names what it was.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/error.h"

namespace engine {

// The parsed text; FormatError "<what> is not JSON: <parser message>" otherwise.
inline nlohmann::json ParseJson(std::string_view text, std::string_view what) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw FormatError(fmt::format("{} is not JSON: {}", what, e.what()));
  }
}

// JSON from outside (server replies, stored records) is nested at most this deep; deeper text is refused
// before it is parsed, since copying and rendering a value recurse once per level.
struct JsonLimits {
  static inline std::size_t maxOutsideDepth = 64;
};

// True when no array or object of `text` lies more than `maxDepth` levels deep (brackets inside strings
// do not count). Text that is not JSON may pass: the parser refuses it.
inline bool JsonDepthWithin(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// A reply or record from outside, parsed without exceptions: a discarded value for text that is not JSON
// or that is nested deeper than JsonLimits::maxOutsideDepth.
inline nlohmann::json ParseOutsideJson(std::string_view text) {
  if (!JsonDepthWithin(text, JsonLimits::maxOutsideDepth))
    return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, false);
}

// A value read through its text form, as the servers' JSON mixes the two: strings as they are, other
// scalars as written; none for null.
inline std::optional<std::string> JsonTextForm(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace engine
