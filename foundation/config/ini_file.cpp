#include "foundation/config/ini_file.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "engine/asset/builtin_resources.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/paths/file_read.h"
#include "foundation/text/text_read.h"

namespace Quillmore {
namespace {

using foundation::TrimAsciiWhite;
using foundation::TrimWhite;

// A leading "+" is allowed by the number syntax but not by std::from_chars.
std::string_view WithoutPlus(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

// A float in the same text forms as ParseDecimal's integers, fraction and exponent allowed.
bool ParseFloat(std::string_view text, float& value) {
  text = WithoutPlus(TrimAsciiWhite(text));
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return ec == std::errc() && ptr == end && !text.empty();
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return fmt::format("{:.7G}", value);
}

}  // namespace

const std::string* IniFile::Section::Find(std::string_view key) const {
  auto it = index.find(key);
  return it == index.end() ? nullptr : &entries[it->second].second;
}

bool IniFile::Section::Add(std::string_view key, std::string_view value) {
  auto [it, added] = index.try_emplace(std::string(key), entries.size());
  if (added) entries.emplace_back(key, value);
  return added;
}

void IniFile::Section::Set(std::string_view key, std::string_view value) {
  if (auto it = index.find(key); it != index.end()) {
    entries[it->second].second = value;
  } else {
    Add(key, value);
  }
}

void IniFile::Section::Remove(std::string_view key) {
  auto it = index.find(key);
  if (it == index.end()) return;
  const std::size_t position = it->second;
  index.erase(it);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
  for (auto& [name, at] : index) {
    if (at > position) --at;
  }
}

IniFile::IniFile(std::string_view fileString, bool debug) : debug(debug) {
  Read_From_String(fileString);
}

IniFile::IniFile(IniFile&& other) noexcept {
  *this = std::move(other);
}

IniFile& IniFile::operator=(IniFile&& other) noexcept {
  if (this != &other) {
    debug = other.debug;
    fileName = std::move(other.fileName);
    storedData = std::move(other.storedData);
    sectionIndex = std::move(other.sectionIndex);
    currentSelctor = std::exchange(other.currentSelctor, nullptr);
    other.storedData.clear();
    other.sectionIndex.clear();
  }
  return *this;
}

IniFile::Section* IniFile::FindSection(std::string_view name) const {
  auto it = sectionIndex.find(name);
  return it == sectionIndex.end() ? nullptr : it->second;
}

IniFile::Section& IniFile::AddSection(std::string_view name) {
  auto& [key, section] = storedData.emplace_back(std::string(name), std::make_unique<Section>());
  sectionIndex.emplace(key, section.get());
  return *section;
}

void IniFile::Read_From_String(std::string_view data) {
  if (debug) engine::Log::Info("IniFile Read String: {}", data);
  Parse(data);
}

void IniFile::Read_From_Resource(std::string_view fileName) {
  std::optional<std::string> text = engine::BuiltinResources::LoadText(fileName);
  if (!text) throw engine::FileNotFoundError("Built-in resource not found:", std::string(fileName));
  if (debug) engine::Log::Info("IniFile Read File from Resource:\n{}", *text);
  Parse(*text);
}

void IniFile::Read_From_File(std::string_view fileName) {
  std::string text = foundation::DecodeText(foundation::ReadAllBytes(fileName));
  if (debug) engine::Log::Info("IniFile Read File: {}", fileName);
  Parse(text);
}

void IniFile::Parse(std::string_view data) {
  // Whatever happens, a parse leaves no section selected.
  struct Deselect {
    Section*& selector;
    ~Deselect() { selector = nullptr; }
  } deselect{currentSelctor};

  Section* current = nullptr;
  std::size_t start = 0;
  while (start <= data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = TrimWhite(data.substr(start, end - start));
    start = end + 1;

    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      std::string_view name = line.substr(1);
      name = TrimWhite(name.substr(0, name.find(']')));
      current = FindSection(name);
      if (!current) current = &AddSection(name);
      currentSelctor = current;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;
    const std::string_view key = line.substr(0, eq);
    if (!current->Add(key, line.substr(eq + 1))) {
      throw engine::DuplicateKeyError(fmt::format("IniFile: duplicate key \"{}\" in one section", key));
    }
  }
}

void IniFile::Clear() {
  currentSelctor = nullptr;
  sectionIndex.clear();
  storedData.clear();
}

bool IniFile::goTo(std::string_view selctor) {
  Section* section = FindSection(selctor);
  if (!section) return false;
  currentSelctor = section;
  return true;
}

void IniFile::SetSelctor(std::string_view selctor) {
  currentSelctor = FindSection(selctor);
  if (!currentSelctor) currentSelctor = &AddSection(selctor);
}

void IniFile::RemoveSelector(std::string_view name) {
  auto it = sectionIndex.find(name);
  if (it == sectionIndex.end()) return;
  if (currentSelctor == it->second) currentSelctor = nullptr;
  sectionIndex.erase(it);
  std::erase_if(storedData, [name](const auto& entry) { return entry.first == name; });
}

std::string IniFile::GetValue_String(std::string_view name, std::string_view defaultValue) const {
  if (currentSelctor) {
    if (const std::string* value = currentSelctor->Find(name)) return *value;
  }
  return std::string(defaultValue);
}

std::int32_t IniFile::GetValue_Int(std::string_view name, std::int32_t defaultValue) const {
  const std::string text = GetValue_String(name, std::to_string(defaultValue));
  const std::optional<std::int32_t> value = foundation::ParseDecimal<std::int32_t>(text);
  if (!value) {
    throw engine::FormatError(
        fmt::format("IniFile: value \"{}\" of key \"{}\" is not a 32-bit integer", text, name));
  }
  return *value;
}

float IniFile::GetValue_Float(std::string_view name, float defaultValue) const {
  const std::string text = GetValue_String(name, FloatText(defaultValue));
  float value = 0;
  if (!ParseFloat(text, value)) {
    throw engine::FormatError(fmt::format("IniFile: value \"{}\" of key \"{}\" is not a number", text, name));
  }
  return value;
}

bool IniFile::IsContainsName(std::string_view name) const {
  return currentSelctor && currentSelctor->Find(name) != nullptr;
}

void IniFile::SetString(std::string_view name, std::string_view value) {
  if (currentSelctor) currentSelctor->Set(name, value);
}

void IniFile::SetInt(std::string_view name, std::int32_t value) {
  SetString(name, std::to_string(value));
}

void IniFile::SetFloat(std::string_view name, float value) {
  SetString(name, FloatText(value));
}

void IniFile::RemoveKey(std::string_view name) {
  if (currentSelctor) currentSelctor->Remove(name);
}

std::string IniFile::ToString() const {
  std::string out;
  for (const auto& [name, section] : storedData) {
    out += fmt::format("[{}]\n", name);
    for (const auto& [key, value] : section->entries) out += fmt::format("{}={}\n", key, value);
  }
  return out;
}

}  // namespace Quillmore
