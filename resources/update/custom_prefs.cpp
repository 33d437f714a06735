#include "resources/update/custom_prefs.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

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

using Table = std::map<std::string, nlohmann::json, std::less<>>;

// The records file as this store writes it: one flat object whose keys and values are plain strings (ASCII
// without control characters or escapes), read straight into the table. Ten thousand records take a
// fraction of what the general reader needs for them, and a start reads them every time. Anything else (an
// escape, a non-ASCII byte, a number, a nesting, broken text) is no such file: false, with the table
// untouched, and the general reader judges it.
bool ReadPlainRecords(std::string_view text, Table& table) {
  std::size_t at = 0;
  const auto skipSpace = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
      ++at;
  };
  const auto take = [&](char c) {
    skipSpace();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  const auto string = [&](std::string_view& out) {
    if (!take('"')) return false;
    const std::size_t begin = at;
    for (; at < text.size(); ++at) {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c == '"') {
        out = text.substr(begin, at - begin);
        ++at;
        return true;
      }
      if (c < 0x20 || c == '\\' || c >= 0x80) return false;
    }
    return false;
  };
  if (!take('{')) return false;
  Table read;
  skipSpace();
  if (at < text.size() && text[at] == '}') {
    ++at;
  } else {
    for (;;) {
      std::string_view key, value;
      if (!string(key) || !take(':') || !string(value)) return false;
      // Written in key order: each record goes in at the end.
      read.insert_or_assign(read.end(), std::string(key), nlohmann::json(std::string(value)));
      if (take(',')) continue;
      if (!take('}')) return false;
      break;
    }
  }
  skipSpace();
  if (at != text.size()) return false;
  table = std::move(read);
  return true;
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
    saved_ = false;
    const std::string path = PREFS_PATH();
    if (FileManager::FileExist(path)) {
      // Plain records are ASCII: their bytes are their text, with nothing to decode.
      const std::vector<std::uint8_t> bytes = FileManager::ReadFileByte(path);
      std::optional<nlohmann::json> parsed;
      if (ReadPlainRecords(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                           Values())) {
        // The file holds the table: a start that changes nothing writes nothing.
        saved_ = true;
      } else if (parsed = engine::ParseOutsideJson(FileManager::ReadFileString(path));
                 parsed && parsed->is_object()) {
        for (auto& [key, value] : parsed->items()) Values().emplace(key, std::move(value));
        saved_ = true;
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
  // Unchanged since it was loaded or written, and still there: nothing to write, and no flush to wait for.
  if (saved_ && FileManager::FileExist(PREFS_PATH())) return;
  try {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : Values()) object[key] = value;
    engine::WriteFileAtomically(PREFS_PATH(),
                                object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    saved_ = true;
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
  if (found == Values().end()) return;
  Values().erase(found);
  saved_ = false;
}

void CustomPrefs::DeleteAll() {
  Values().clear();
  saved_ = false;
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
    auto found = Values().find(key);
    if (found != Values().end() && found->second.is_string() &&
        found->second.get_ref<const std::string&>() == value)
      return;
    Values().insert_or_assign(std::string(key), nlohmann::json(std::string(value)));
    saved_ = false;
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
  saved_ = false;
}
