/*
 * Turns the update's list texts into lines, fields and numbers, filters lines by language and
 * builds the request stamp. ParseFileListLine runs a line through SplitFields, ParseSize and
 * TypeOfFields, the last shared with AssetType. Malformed list lines throw engine::FormatError,
 * while ParseSize and ParseVersion return an empty optional and leave the decision to the caller.
 */
#include "resources/update/update_file_formats.h"

#include <limits>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/text.h"
#include "engine/log/error.h"
#include "foundation/config/user_config.h"
#include "foundation/text/text_read.h"

namespace {
using foundation::DropCarriageReturn;
using foundation::ParseDecimal;
using foundation::Split;

int TypeOfFields(const std::vector<std::string>& fields, std::string_view line) {
  if (fields.size() != 4 && fields.size() != 5) return UpdateFileFormats::AssetTypeNeeded;
  std::vector<std::string> pieces = Split(fields[3], ':');
  std::optional<std::int64_t> type;
  if (pieces.size() >= 2) type = ParseDecimal<std::int64_t>(pieces[1]);
  // The range is checked before the cast to int: 4294967297 would otherwise wrap to 1 and pass for
  // a pack file. A fourth field without ":" leaves `type` empty and throws here too.
  if (!type || *type < INT32_MIN || *type > INT32_MAX) {
    throw engine::FormatError(fmt::format("files.txt line without an asset type number: {}", line));
  }
  return static_cast<int>(*type);
}

}  // namespace

std::optional<std::int64_t> UpdateFileFormats::ParseSize(std::string_view field) {
  const std::optional<std::int64_t> size = ParseDecimal<std::int64_t>(field);
  if (!size || *size < 0 || *size > MaxListedSize) return std::nullopt;
  return size;
}

std::int64_t UpdateFileFormats::AddSizes(std::int64_t total, std::int64_t size) {
  if (size <= 0) return total;
  // Compares with the room left, because adding first could overflow, which is undefined for
  // signed numbers. With a total 5 below the maximum and a size of 10, the maximum comes back.
  if (total > std::numeric_limits<std::int64_t>::max() - size)
    return std::numeric_limits<std::int64_t>::max();
  return total + size;
}

std::optional<std::int64_t> UpdateFileFormats::ParseVersion(std::string_view text) {
  return ParseDecimal<std::int64_t>(foundation::TrimWhite(text));
}

std::vector<std::string> UpdateFileFormats::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string& line : Split(text, '\n')) {
    // The "\r" goes before the empty test, so "a\r\n\r\nb" gives just "a" and "b".
    std::string_view kept = DropCarriageReturn(line);
    if (!kept.empty()) lines.emplace_back(kept);
  }
  return lines;
}

std::vector<std::string> UpdateFileFormats::SplitFields(std::string_view line) {
  return Split(DropCarriageReturn(line), '|');
}

int UpdateFileFormats::AssetType(std::string_view line) {
  return TypeOfFields(SplitFields(line), line);
}

FileListLine UpdateFileFormats::ParseFileListLine(std::string_view line) {
  std::vector<std::string> fields = SplitFields(line);
  if (fields.size() < 3)
    throw engine::FormatError(fmt::format("files.txt line with too few fields: {}", line));
  FileListLine parsed;
  parsed.fieldCount = fields.size();
  parsed.name = fields[0];
  parsed.md5 = std::string(foundation::TrimWhite(fields[1]));
  std::optional<std::int64_t> size = ParseSize(fields[2]);
  if (!size)
    throw engine::FormatError(
        fmt::format("files.txt line with a size that is no number from 0 to {}: {}", MaxListedSize, line));
  parsed.size = *size;
  parsed.assetType = TypeOfFields(fields, line);
  if (fields.size() == 5) {
    std::size_t colon = fields[4].find(':');
    // A fifth field without ":" leaves downloadOrder unset instead of throwing, unlike a malformed
    // type; "x:12" gives 12.
    if (colon != std::string::npos) {
      parsed.downloadOrder = ParseDecimal<std::int64_t>(std::string_view(fields[4]).substr(colon + 1));
    }
  }
  return parsed;
}

std::vector<std::string> UpdateFileFormats::GetLocalizationFiles(const std::vector<std::string>& files,
                                                                 std::string_view localization) {
  const std::string code = engine::AsciiLower(localization);
  std::vector<std::string> kept;
  kept.reserve(files.size());
  for (const std::string& line : files) {
    // For the code "en", "ui&en.ab" and "ui.ab" stay and "ui&fr.ab" goes. An empty code is found
    // in every line, so nothing is dropped.
    const bool languageLine = line.find('&') != std::string::npos || line.find("mult") != std::string::npos;
    if (languageLine && line.find(code) == std::string::npos) continue;
    kept.push_back(line);
  }
  return kept;
}

std::vector<std::string> UpdateFileFormats::GetLocalizationFiles(const std::vector<std::string>& files) {
  return GetLocalizationFiles(files, Config::User_Config::localization);
}

bool UpdateFileFormats::IsSplitAll(std::string_view text) {
  // Nothing is trimmed here, unlike in ParseVersion: "1" followed by a line break leaves the
  // switch off.
  return text == "1";
}

std::string UpdateFileFormats::RequestStamp(const std::tm& local) {
  // Hours 0 and 12 both give 12, and 14 gives 2.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  // A tm_year of 124, day 5 and the time 14:07:09 give "20240705020709", whatever the month.
  return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", local.tm_year + 1900, local.tm_min, local.tm_mday,
                     hour12, local.tm_min, local.tm_sec);
}

std::string UpdateFileFormats::RequestStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so calls on several threads do not share a result.
  localtime_r(&now, &local);
  return RequestStamp(local);
}
