#pragma once
// The plain text files of the update: version.txt (one decimal number), files.txt (one listed file per
// line) with the localization filter that every file list passes, and split.txt (the fetch-everything
// switch). Pure text work: nothing here touches a file.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of files.txt: "name|md5|size[|AssetType:<type>[|<label>:<order>]]".
struct FileListLine {
  // Field 1 exactly as written: the download URL, the record key and (trimmed) the local path use it.
  std::string name;
  // Field 2 without surrounding white space; compared with digests as exact text.
  std::string md5;
  // Field 3: the size in bytes of the file as served.
  std::int64_t size = 0;
  // 0 = needed before the game starts, 1 = background pack file, 3 = never downloaded; other numbers
  // are kept as written.
  int assetType = 0;
  // The number after ":" in field 5, when the line has five fields and it is a number.
  std::optional<std::int64_t> downloadOrder;
  // The number of "|"-separated fields.
  std::size_t fieldCount = 0;
};

class UpdateFileFormats {
 public:
  UpdateFileFormats() = delete;

  // Asset types of files.txt.
  static constexpr int AssetTypeNeeded = 0;
  static constexpr int AssetTypePack = 1;
  static constexpr int AssetTypeNever = 3;

  // The largest size a list states for one file, in bytes.
  static constexpr std::int64_t MaxListedSize = 2147483647;
  // A size field of files.txt or packlist.txt: a decimal number from 0 to MaxListedSize (blanks around
  // and one "+" allowed); none for anything else, a negative size included.
  static std::optional<std::int64_t> ParseSize(std::string_view field);
  // The sum of two byte counts, held at the largest 64-bit value instead of overflowing; a negative
  // count adds nothing.
  static std::int64_t AddSizes(std::int64_t total, std::int64_t size);

  // The number of a version.txt text: one decimal 64-bit integer, white space around it allowed; none
  // for any other text. Callers count a missing or unreadable packaged copy as 0.
  static std::optional<std::int64_t> ParseVersion(std::string_view text);

  // The lines of a list text: split at "\n", one trailing "\r" dropped per line, empty lines skipped.
  static std::vector<std::string> SplitLines(std::string_view text);

  // The "|"-separated fields of one line, after dropping one trailing "\r".
  static std::vector<std::string> SplitFields(std::string_view line);

  // The asset type of a line: read only from lines of exactly four or five fields, as the second
  // ":"-separated piece of the fourth field ("AssetType:12" is 12); every other line is type 0. A fourth
  // field without a number there throws engine::FormatError.
  static int AssetType(std::string_view line);

  // The fields of a files.txt line. Fewer than three fields, a size refused by ParseSize or a malformed
  // type (see AssetType) throw engine::FormatError naming the line.
  static FileListLine ParseFileListLine(std::string_view line);

  // The localization filter: keeps the order and drops the lines of other languages. With code =
  // `localization` in lower case, a line containing "&" is kept only when it contains the code;
  // otherwise a line containing "mult" is kept only when it contains the code; every other line is kept.
  // Substring tests, case-sensitive.
  static std::vector<std::string> GetLocalizationFiles(const std::vector<std::string>& files,
                                                       std::string_view localization);
  // The same with the configuration's localization.
  static std::vector<std::string> GetLocalizationFiles(const std::vector<std::string>& files);

  // Whether a split.txt text switches the fetch-everything mode on: only the content exactly "1" does.
  static bool IsSplitAll(std::string_view text);

  // The "?v=" stamp of file requests, from a local time. It keeps the pattern the content servers have
  // always been sent, "yyyymmddhhmmss" read as the four-digit year, the minutes (not the month), the day
  // of the month, the hour on the 12-hour clock (01 to 12), the minutes and the seconds, two digits each.
  static std::string RequestStamp(const std::tm& local);
  // The stamp of the local time now.
  static std::string RequestStamp();
};
