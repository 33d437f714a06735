#pragma once
// JsonEntry: one entry of a server's JSON (a reply object, an element of one of its lists), its members
// read by key through their one text form (engine::JsonTextForm), as the servers mix numbers and numeric
// texts. An absent member and a null one both read as none; a member that is there but does not read as
// what it must be throws JsonEntryError, naming the key and the text, for the caller to refuse the entry,
// skip it or log it as its own rules say. Pure: safe on any thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/error.h"

namespace Quillmore {

class JsonEntryError : public engine::FormatError {
 public:
  // "<what>": `key` holds `text`, which is not what it must be ("is not an integer", ...).
  JsonEntryError(std::string key, std::string text, const std::string& what)
      : engine::FormatError(what), key_(std::move(key)), text_(std::move(text)) {}
  const std::string& Key() const { return key_; }
  // The member's text form ("(nested too deeply)" for one that has none).
  const std::string& Text() const { return text_; }

 private:
  std::string key_;
  std::string text_;
};

class JsonEntry {
 public:
  // `entry` must outlive the reader. A value that is no object has no members.
  explicit JsonEntry(const nlohmann::json& entry) : entry_(entry) {}

  bool IsObject() const { return entry_.is_object(); }
  // Whether `key` is a member, null included.
  bool Has(std::string_view key) const { return Member(key) != nullptr; }
  // The member, null included; none when absent.
  const nlohmann::json* Member(std::string_view key) const;

  // The member's text form; none when absent or null.
  std::optional<std::string> Text(std::string_view key) const;
  // The member's text form read as a 32-bit decimal integer; none when absent or null; JsonEntryError
  // ("\"<key>\" is not an integer") when it is there and no such integer.
  std::optional<std::int32_t> Int(std::string_view key) const;
  // The member's text form read as true or false, letter case ignored; none when absent or null;
  // JsonEntryError ("\"<key>\" is neither true nor false") otherwise.
  std::optional<bool> Bool(std::string_view key) const;
  // The member when it is an array; none when absent or of another kind.
  const nlohmann::json* Array(std::string_view key) const;
  // The member when it is an object; none when absent or of another kind.
  const nlohmann::json* Object(std::string_view key) const;

 private:
  // The member when it is there and not null.
  const nlohmann::json* Value(std::string_view key) const;

  const nlohmann::json& entry_;
};

}  // namespace Quillmore
