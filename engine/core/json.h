#pragma once
// JSON in two kinds. Texts of our own formats (templates, bundle entries) are parsed by ParseJson: a text
// that is not JSON is a FormatError that names what it was. JSON from outside (server replies, platform
// callbacks, stored records) goes through ParseOutsideJson and JsonTextForm, which bound how deeply it may
// nest: a value nested deeper than JsonSettings::maxDepth is unusable and refused, never walked by
// recursion.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Process-wide limits of outside JSON, read at each parse and rendering.
struct JsonSettings {
  // The deepest nesting of arrays and objects accepted: 1 for an array or object of plain values, 0 for a
  // plain value. Default 64.
  int maxDepth = 64;

  static JsonSettings Get();
  static void Set(const JsonSettings& settings);
  static void Reset();
};

// The parsed text; throws FormatError "<what> is not JSON: <parser message>" otherwise.
nlohmann::json ParseJson(std::string_view text, std::string_view what);

// The parsed text of outside JSON; none for a text that is not JSON or that nests arrays and objects
// deeper than JsonSettings::maxDepth (found before anything is built, so a text of any depth is refused in
// time and memory in proportion to its length).
std::optional<nlohmann::json> ParseOutsideJson(std::string_view text);

// True when `value` nests arrays and objects deeper than `depth` (see JsonSettings::maxDepth). Iterative;
// looks no deeper than depth + 1 levels.
bool JsonDeeperThan(const nlohmann::json& value, int depth);

// The one text form of a JSON value, through which values of the servers' JSON are read as the servers mix
// numbers and numeric texts: a string as it is; a whole floating-point number without a fraction (12.0
// reads "12", as readers that hand every number over as a double show it); other numbers and booleans as
// written ("12", "1.5", "true"); arrays and objects as their compact JSON text. None for null and for a
// value nested deeper than JsonSettings::maxDepth.
std::optional<std::string> JsonTextForm(const nlohmann::json& value);

}  // namespace engine
