#include "foundation/text/json_entry.h"

#include <fmt/format.h>

#include "engine/core/json.h"
#include "engine/core/text.h"
#include "foundation/text/text_read.h"

namespace Quillmore {

const nlohmann::json* JsonEntry::Member(std::string_view key) const {
  if (!entry_.is_object()) return nullptr;
  auto it = entry_.find(key);
  return it == entry_.end() ? nullptr : &*it;
}

const nlohmann::json* JsonEntry::Value(std::string_view key) const {
  const nlohmann::json* member = Member(key);
  return member && !member->is_null() ? member : nullptr;
}

std::optional<std::string> JsonEntry::Text(std::string_view key) const {
  const nlohmann::json* value = Value(key);
  return value ? engine::JsonTextForm(*value) : std::nullopt;
}

std::optional<std::int32_t> JsonEntry::Int(std::string_view key) const {
  const nlohmann::json* value = Value(key);
  if (!value) return std::nullopt;
  // A value nested too deeply to render has no text form and is no integer either.
  std::string text = engine::JsonTextForm(*value).value_or("(nested too deeply)");
  if (auto number = foundation::ParseDecimal<std::int32_t>(text)) return number;
  std::string what = fmt::format("\"{}\" is not an integer", key);
  throw JsonEntryError(std::string(key), std::move(text), what);
}

std::optional<bool> JsonEntry::Bool(std::string_view key) const {
  const nlohmann::json* value = Value(key);
  if (!value) return std::nullopt;
  std::string text = engine::JsonTextForm(*value).value_or("(nested too deeply)");
  const std::string lower = engine::AsciiLower(text);
  if (lower == "true") return true;
  if (lower == "false") return false;
  std::string what = fmt::format("\"{}\" is neither true nor false", key);
  throw JsonEntryError(std::string(key), std::move(text), what);
}

const nlohmann::json* JsonEntry::Array(std::string_view key) const {
  const nlohmann::json* member = Member(key);
  return member && member->is_array() ? member : nullptr;
}

const nlohmann::json* JsonEntry::Object(std::string_view key) const {
  const nlohmann::json* member = Member(key);
  return member && member->is_object() ? member : nullptr;
}

}  // namespace Quillmore
