#pragma once
// JSON texts of our own formats (templates, bundle entries) are parsed in one way: a text that is not JSON
// is a FormatError that names what it was.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/log/error.h"

namespace engine {

// The parsed text; FormatError "<what> is not JSON: <parser message>" otherwise.
inline nlohmann::json ParseJson(std::string_view text, std::string_view what) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw FormatError(fmt::format("{} is not JSON: {}", what, e.what()));
  }
}

// A value read through its text form, as the servers' JSON mixes the two: strings as they are, other
// scalars as written; none for null.
inline std::optional<std::string> JsonTextForm(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace engine
