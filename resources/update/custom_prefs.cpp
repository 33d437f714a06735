#include "resources/update/custom_prefs.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/paths/util.h"
#include "foundation/text/text_read.h"
#include "resources/file_manager.h"

namespace {

std::string AsText(const nlohmann::json& value) {
  return engine::JsonTextForm(value).value_or("");
}

}  // namespace

std::map<std::string, nlohmann::json, std::less<>>& CustomPrefs::Values() {
  static std::map<std::string, nlohmann::json, std::less<>> values;
  // The table belongs to the run that loaded it.
  static const bool resetRegistered = (engine::Engine::AddResetListener(&CustomPrefs::Unload), true);
  (void)resetRegistered;
  return values;
}

std::string CustomPrefs::PREFS_PATH() {
  return Brimwick::Util::DataPath() + "custom_prefs.json";
}

std::string CustomPrefs::Md5Key(std::string_view name) {
  return fmt::format("{0}_md5", name);
}

void CustomPrefs::Init() {
  if (init) return;
  try {
    Values().clear();
    const std::string path = PREFS_PATH();
    if (FileManager::FileExist(path)) {
      const std::string text = FileManager::ReadFileString(path);
      const std::optional<nlohmann::json> parsed = engine::ParseOutsideJson(text);
      if (parsed && parsed->is_object()) {
        for (auto& [key, value] : parsed->items()) Values().emplace(key, value);
      } else {
        // A file cut mid-write by an older build or a crash: the records are only a cache of digests,
        // so starting empty costs one digest per file and nothing else.
        engine::Log::Warning("{} is not a JSON object ({}); starting with empty records", path,
                             parsed ? parsed->type_name() : "invalid or too deeply nested text");
      }
      Save();
    }
    init = true;
  } catch (const std::exception& e) {
    engine::Log::Exception("CustomPrefs.Init: {}", e.what());
  }
}

void CustomPrefs::Save() {
  try {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : Values()) object[key] = value;
    engine::WriteFileAtomically(PREFS_PATH(),
                                object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } catch (const std::exception& e) {
    engine::Log::Exception("CustomPrefs.Save: {}", e.what());
  }
}

std::string CustomPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  try {
    auto found = Values().find(key);
    if (found == Values().end()) return std::string(defaultValue);
    return AsText(found->second);
  } catch (const std::exception& e) {
    engine::Log::Exception("CustomPrefs.GetString {}: {}", key, e.what());
    return std::string(defaultValue);
  }
}

void CustomPrefs::SetString(std::string_view key, std::string_view value) {
  SetValue(key, value);
}

void CustomPrefs::DeleteKey(std::string_view key) {
  auto found = Values().find(key);
  if (found != Values().end()) Values().erase(found);
}

void CustomPrefs::DeleteAll() {
  Values().clear();
  Save();
}

int CustomPrefs::GetInt(std::string_view key, int defaultValue) {
  auto found = Values().find(key);
  if (found == Values().end()) return defaultValue;
  const std::string text = AsText(found->second);
  const std::optional<std::int32_t> value = foundation::ParseDecimal<std::int32_t>(text);
  if (!value) {
    engine::Log::Exception("CustomPrefs.GetInt {}: not a 32-bit integer: {}", key, text);
    return defaultValue;
  }
  return *value;
}

float CustomPrefs::GetFloat(std::string_view key, float defaultValue) {
  auto found = Values().find(key);
  if (found == Values().end()) return defaultValue;
  const std::string text = AsText(found->second);
  float value = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    engine::Log::Exception("CustomPrefs.GetFloat {}: not a 32-bit float: {}", key, text);
    return defaultValue;
  }
  return value;
}

void CustomPrefs::SetInt(std::string_view key, int value) {
  SetValue(key, std::to_string(value));
}

void CustomPrefs::SetFloat(std::string_view key, float value) {
  // The shortest text that reads back as the same float.
  SetValue(key, fmt::format("{}", value));
}

void CustomPrefs::SetValue(std::string_view key, std::string_view value) {
  try {
    Values().insert_or_assign(std::string(key), nlohmann::json(std::string(value)));
  } catch (const std::exception& e) {
    engine::Log::Error("Prefs set error: {0}, {1}", key, value);
    engine::Log::Exception("{}", e.what());
  }
}

bool CustomPrefs::IsInitialized() {
  return init;
}

void CustomPrefs::Unload() {
  Values().clear();
  init = false;
}
