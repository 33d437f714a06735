#include "resources/update/custom_prefs.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "foundation/paths/file_read.h"
#include "foundation/paths/util.h"
#include "foundation/text/text_read.h"
#include "resources/file_manager.h"

namespace {

std::string AsText(const nlohmann::json& value) {
  return engine::JsonTextForm(value).value_or("");
}

using Table = std::map<std::string, nlohmann::json, std::less<>>;

// Whether no byte is a control character, a backslash or non-ASCII; eight bytes a step.
bool PlainBytes(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  std::uint64_t bad = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, bytes.data() + i, 8);
    const std::uint64_t backslash = x ^ (kOnes * '\\');
    // High bits flag a byte below 0x20, a backslash (a zero byte of x ^ '\\') and a byte of 0x80 or more;
    // a borrow can only flag a byte wrongly above a rightly flagged one, so "any" is exact.
    bad |= ((x - kOnes * 0x20) & ~x) | ((backslash - kOnes) & ~backslash) | x;
  }
  bad &= kHigh;
  for (; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == '\\' || c >= 0x80) return false;
  }
  return bad == 0;
}

// The records file as this store writes it: one flat object whose keys and values are plain strings (ASCII
// without control characters or escapes), read straight into the table. Ten thousand records take a
// fraction of what the general reader needs for them, and a start reads them every time. Anything else (an
// escape, a non-ASCII byte, a number, a nesting, broken text) is no such file: false, and the general reader
// judges it. Each record goes to `record(key, value)` in file order; on false some may have gone already.
template <typename Record>
bool ScanPlainRecords(std::string_view text, Record&& record) {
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
    const void* quote = std::memchr(text.data() + begin, '"', text.size() - begin);
    if (!quote) return false;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    if (!PlainBytes(text.substr(begin, end - begin))) return false;
    out = text.substr(begin, end - begin);
    at = end + 1;
    return true;
  };
  if (!take('{')) return false;
  skipSpace();
  if (at < text.size() && text[at] == '}') {
    ++at;
  } else {
    for (;;) {
      std::string_view key, value;
      if (!string(key) || !take(':') || !string(value)) return false;
      record(key, value);
      if (take(',')) continue;
      if (!take('}')) return false;
      break;
    }
  }
  skipSpace();
  return at == text.size();
}

bool IsPlainRecords(std::string_view text) {
  return ScanPlainRecords(text, [](std::string_view, std::string_view) {});
}

// The table of a text that IsPlainRecords accepted.
Table ReadPlainRecords(std::string_view text) {
  Table table;
  ScanPlainRecords(text, [&](std::string_view key, std::string_view value) {
    // Written in key order: each record goes in at the end.
    table.insert_or_assign(table.end(), std::string(key), nlohmann::json(std::string(value)));
  });
  return table;
}

// The plain records file a start has read but not yet made into the table: a start whose update asks for
// no record (every start that finds nothing to update) never builds it, nor takes it apart at the end.
std::string& PendingRecords() {
  static std::string pending;
  return pending;
}

}  // namespace

std::map<std::string, nlohmann::json, std::less<>>& CustomPrefs::Values() {
  static std::map<std::string, nlohmann::json, std::less<>> values;
  // The table belongs to the run that loaded it.
  static const bool resetRegistered = (engine::Engine::AddResetListener(&CustomPrefs::Unload), true);
  (void)resetRegistered;
  if (std::string& pending = PendingRecords(); !pending.empty()) {
    values = ReadPlainRecords(pending);
    std::string().swap(pending);
  }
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
    PendingRecords().clear();
    Values().clear();
    saved_ = false;
    const std::string path = PREFS_PATH();
    if (FileManager::FileExist(path)) {
      // Plain records are ASCII: their bytes are their text, with nothing to decode. Read once and kept
      // as read: ten thousand records are most of a megabyte, and each copy of it costs a start.
      std::string text = foundation::ReadAllChars(path);
      std::optional<nlohmann::json> parsed;
      if (IsPlainRecords(text)) {
        // The file holds the table: a start that changes nothing writes nothing. The table is made from
        // the text when first asked for.
        PendingRecords() = std::move(text);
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
  try {
    SaveOrThrow();
  } catch (const std::exception& e) {
    engine::Log::Exception("CustomPrefs.Save: {}", e.what());
  }
}

void CustomPrefs::SaveOrThrow() {
  // Unchanged since it was loaded or written, and still there: nothing to write, and no flush to wait for.
  if (saved_ && FileManager::FileExist(PREFS_PATH())) return;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : Values()) object[key] = value;
  engine::WriteFileAtomically(PREFS_PATH(),
                              object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  saved_ = true;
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
  std::string().swap(PendingRecords());
  Values().clear();
  init = false;
  saved_ = false;
}
