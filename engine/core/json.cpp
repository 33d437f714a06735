#include "engine/core/json.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"

namespace engine {
namespace {

std::atomic<int>& MaxDepth() {
  static std::atomic<int> depth{JsonSettings{}.maxDepth};
  return depth;
}

// The deepest nesting of "[" and "{" outside strings, or more than `limit` as soon as that is passed. For
// valid JSON this is the depth the parser would build; invalid text is refused by the parser anyway.
bool TextDeeperThan(std::string_view text, int limit) {
  int depth = 0;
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
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

JsonSettings JsonSettings::Get() {
  return JsonSettings{MaxDepth().load()};
}

void JsonSettings::Set(const JsonSettings& settings) {
  MaxDepth().store(settings.maxDepth);
}

void JsonSettings::Reset() {
  Set(JsonSettings{});
}

nlohmann::json ParseJson(std::string_view text, std::string_view what) {
  const int depth = JsonSettings::Get().maxDepth;
  if (TextDeeperThan(text, depth))
    throw FormatError(fmt::format("{} nests deeper than {} levels", what, depth));
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // parse_error, and out_of_range for a number beyond a double.
    throw FormatError(fmt::format("{} is not JSON: {}", what, e.what()));
  }
}

std::optional<nlohmann::json> ParseOutsideJson(std::string_view text) {
  if (TextDeeperThan(text, JsonSettings::Get().maxDepth)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

bool JsonDeeperThan(const nlohmann::json& value, int depth) {
  // One level at a time: the containers of the level below are all that is kept.
  std::vector<const nlohmann::json*> level{&value};
  std::vector<const nlohmann::json*> next;
  for (int reached = 0; !level.empty(); ++reached) {
    next.clear();
    for (const nlohmann::json* v : level) {
      if (!v->is_structured()) continue;
      if (reached + 1 > depth) return true;
      for (const nlohmann::json& child : *v)
        if (child.is_structured()) next.push_back(&child);
    }
    level.swap(next);
  }
  return false;
}

std::optional<std::string> JsonTextForm(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return std::nullopt;
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::number_float: {
      const double d = value.get<double>();
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return fmt::format("{:.0f}", d);
      return value.dump();
    }
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      if (JsonDeeperThan(value, JsonSettings::Get().maxDepth)) return std::nullopt;
      return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    default:
      return value.dump();
  }
}

namespace {

// Settings a run changed go with the run.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener(&JsonSettings::Reset), true);

}  // namespace

}  // namespace engine
