/*
 * Keeps one process-wide map from tip key to text, reached only through languageTable(), which
 * builds the map on first use and hooks its clearing to an engine reset. LoadFromResources reads
 * the resource of one localization and passes it to Initialize, which checks the JSON and adds
 * entries one by one; GetValue then looks keys up. Loading has to come before lookups, and again
 * after a reset, since GetValue never loads anything itself.
 */
#include "ui/text/language_tips.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/asset/builtin_resources.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/log/log.h"

namespace {

using Json = nlohmann::json;

std::unordered_map<std::string, std::string>& languageTable() {
  static std::unordered_map<std::string, std::string> table;
  // The table is run-wide state: an engine reset empties it with everything else.
  static const bool hooked = [] {
    // Registered once, by the initializer of a static, so later calls add no second listener.
    // Clearing keeps the map object itself, so references to it stay valid.
    engine::Engine::AddResetListener([] { languageTable().clear(); });
    return true;
  }();
  (void)hooked;
  return table;
}

// A name or value as text: strings as they are, numbers as their decimal text; nothing else is a tip.
std::optional<std::string> AsText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  // 1.5 becomes "1.5". A boolean, null, array or object falls through to nullopt, which makes
  // Initialize skip the entry.
  if (v.is_number_float()) return fmt::format("{}", v.get<double>());
  return std::nullopt;
}

}  // namespace

void LanguageTips::Initialize(std::string_view jsonContent) {
  // Within the JSON depth bound, like every text of the package.
  std::optional<Json> parsed = engine::ParseOutsideJson(jsonContent);
  if (!parsed) {
    engine::Log::Error("LanguageTips: the tip texts are not JSON; no tip added");
    return;
  }
  const Json& root = *parsed;
  if (!root.is_array()) {
    engine::Log::Error("LanguageTips: the tip texts must be a JSON array; no tip added");
    return;
  }
  auto& table = languageTable();
  // A bad entry costs only itself: the loop goes on, and entries added before it stay. The index
  // in the log counts from 0.
  for (std::size_t i = 0; i < root.size(); ++i) {
    const Json& entry = root[i];
    std::optional<std::string> name, value;
    if (entry.is_object()) {
      if (auto it = entry.find("name"); it != entry.end()) name = AsText(*it);
      if (auto it = entry.find("value"); it != entry.end()) value = AsText(*it);
    }
    if (!name || !value) {
      engine::Log::Error("LanguageTips: entry {} needs a \"name\" and a \"value\" (text or number); skipped",
                         i);
      continue;
    }
    // emplace leaves an existing key alone, so a second load adds new keys but cannot replace
    // texts from an earlier one.
    if (!table.emplace(*name, *value).second)
      engine::Log::Error("LanguageTips: entry {} repeats the key \"{}\"; the first text stays", i, *name);
  }
}

std::string LanguageTips::GetValue(std::string_view key) {
  const auto& table = languageTable();
  if (auto it = table.find(std::string(key)); it != table.end()) return it->second;
  engine::Log::Exception("LanguageTips: no tip text for the key \"{}\"", key);
  return "";
}

bool LanguageTips::LoadFromResources(std::string_view localization) {
  const std::string name = fmt::format("Language/{}/language", localization);
  std::optional<std::string> text = engine::BuiltinResources::LoadText(name);
  if (!text) {
    engine::Log::Error("LanguageTips: the built-in resource \"{}\" is missing; no tip added", name);
    return false;
  }
  // True means only that the resource was found; if its content is rejected here, the result is
  // still true.
  Initialize(*text);
  return true;
}
