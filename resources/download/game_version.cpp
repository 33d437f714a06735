#include "resources/download/game_version.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/text/text_read.h"

namespace {

std::int32_t ParsePart(std::string_view part) {
  const std::optional<std::int32_t> value = foundation::ParseDecimal<std::int32_t>(part);
  if (!value) {
    throw engine::FormatError(
        fmt::format("Not a 32-bit version number: \"{}\"", foundation::TrimAsciiWhite(part)));
  }
  return *value;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Runs of ASCII digits separated by single dots, `runs` of them, the whole text.
bool IsDottedDigits(std::string_view text, int runs) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  int found = 0;
  for (;;) {
    auto dot = text.find('.');
    if (!IsDigits(text.substr(0, dot))) return false;
    ++found;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return found == runs;
}

}  // namespace

GameVersion::GameVersion(std::string_view version) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto dot = version.find('.');
    parts.push_back(version.substr(0, dot));
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  majorVersion = ParsePart(parts[0]);
  if (parts.size() >= 2) assistantVersion = ParsePart(parts[1]);
  if (parts.size() >= 3) bundleVersion = ParsePart(parts[2]);
}

GameVersion GameVersion::CreateVersion(std::string_view version) {
  if (IsDottedDigits(version, 3)) return GameVersion(version);
  if (IsDottedDigits(version, 2)) return GameVersion(fmt::format("{0}.0", version));
  return GameVersion("1.0.0");
}

GameVersion GameVersion::CreateVersion(const std::string& fileName, std::string_view defaultVersion) {
  std::string text(defaultVersion);
  std::error_code ec;
  if (std::filesystem::is_regular_file(fileName, ec)) {
    std::ifstream in(fileName, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    engine::Log::Info("Read version file: {0}, {1}", fileName, text);
  }
  return CreateVersion(text);
}

void GameVersion::VersionIncrease() {
  bundleVersion += 1;
  if (bundleVersion > BUNDLE_VERSION_MAX) {
    bundleVersion = 0;
    assistantVersion += 1;
  }
  if (assistantVersion > 10) {
    majorVersion += 1;
    assistantVersion = 0;
  }
}

void GameVersion::VersionDecrease() {
  bundleVersion -= 1;
  if (bundleVersion < 0) {
    bundleVersion = BUNDLE_VERSION_MAX;
    assistantVersion -= 1;
  }
  if (assistantVersion < 0) {
    majorVersion -= 1;
    assistantVersion = 10;
  }
}

std::int32_t GameVersion::ToInt() const {
  auto major = static_cast<std::uint32_t>(majorVersion);
  auto assistant = static_cast<std::uint32_t>(assistantVersion);
  auto key = (major * 10u + assistant) * static_cast<std::uint32_t>(BUNDLE_VERSION_MAX) +
             static_cast<std::uint32_t>(bundleVersion);
  return static_cast<std::int32_t>(key);
}

int GameVersion::CompareTo(const GameVersion* other) const {
  if (!other) return -1;
  if (ToInt() == other->ToInt()) return 0;
  return ToInt() > other->ToInt() ? 1 : -1;
}

std::string GameVersion::ToString() const {
  return fmt::format("{0}.{1}.{2}", majorVersion, assistantVersion, bundleVersion);
}
