#pragma once
// The one JSON reader of the tree. Every JSON text, from the package, a bundle, the data folder or a server,
// is read through ParseJson or ParseOutsideJson, which bound how deeply it may nest (JsonSettings::maxDepth,
// found before anything is built) and turn every failure of the parser (syntax, a number out of range, ...)
// into a refusal: FormatError naming the text for our own formats, none for outside JSON. A value nested
// deeper than the bound is never walked by recursion. JsonTextForm reads values of the servers' JSON.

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

// The parsed text; throws FormatError "<what> is not JSON: <parser message>" for any text the parser
// refuses (a number out of range included), and "<what> nests deeper than <n> levels" for one that nests
// arrays and objects deeper than JsonSettings::maxDepth.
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
