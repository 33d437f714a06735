#pragma once
// JSON texts of our own formats (templates, bundle entries) are parsed in one way: a text that is not JSON
// is a FormatError that names what it was.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

}  // namespace engine
