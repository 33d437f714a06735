/*
 * Checks the text and number helpers that the update uses to read version files, file lists, sizes
 * and language settings, and to stamp its requests. The tests call static functions of
 * UpdateFileFormats on literal input, so they need no server and no files. Tables of Case rows
 * pair an input with its expected result, where an empty optional stands for a value that is
 * absent or refused. The filter test also writes the process-wide localization setting, which the
 * one-argument filter call reads.
 */
#include "resources/update/update_file_formats.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/log/error.h"
#include "foundation/config/user_config.h"

namespace {

// Whitespace around the number is tolerated, but nothing else may follow it: "  7\r\n" gives 7,
// while "12 3" and "1.2" give no version. 9000000000 does not fit in 32 bits, and twenty nines do
// not fit in 64, so that row must come back empty and not wrapped.
TEST(UpdateFileFormatsTest, VersionTexts) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> version;
  };
  for (const Case& c :
       {Case{"12", 12}, Case{"  7\r\n", 7}, Case{"\t9000000000 ", 9000000000}, Case{"", {}}, Case{"1.2", {}},
        Case{"12 3", {}}, Case{"v3", {}}, Case{"99999999999999999999", {}}}) {
    EXPECT_EQ(UpdateFileFormats::ParseVersion(c.text), c.version) << '"' << c.text << '"';
  }
}

TEST(UpdateFileFormatsTest, LinesAreCutAtLineFeedsWithoutCarriageReturnsOrEmptyLines) {
  // The pieces "\r" and "" after the first line both count as empty and vanish, but the line of
  // two spaces is kept. The final "\r" has no line feed after it and is still removed.
  EXPECT_EQ(UpdateFileFormats::SplitLines("a|1|2\r\n\r\n\nb|3|4\n  \nc|5|6\r"),
            (std::vector<std::string>{"a|1|2", "b|3|4", "  ", "c|5|6"}));
  EXPECT_TRUE(UpdateFileFormats::SplitLines("").empty());
}

TEST(UpdateFileFormatsTest, FileListLines) {
  struct Case {
    const char* line;
    const char* name;
    const char* md5;
    std::int64_t size;
    int type;
    // Empty when the line has no order, and also when the order is no number, as in "order:x". A
    // bad order therefore leaves the line usable, while a bad type makes it throw.
    std::optional<std::int64_t> order;
  };
  const char* digest = "0123456789abcdef0123456789abcdef";
  // The fields are name, digest and size, then optionally the type and the order. Spaces around
  // the digest are trimmed, and a trailing carriage return does not spoil the type.
  for (const Case& c : {
           Case{"lua/lua_logic.ormbund|0123456789abcdef0123456789abcdef|2048",
                "lua/lua_logic.ormbund",
                digest,
                2048,
                0,
                {}},
           Case{"ui/a.ab| 0123456789abcdef0123456789abcdef |10|AssetType:0\r", "ui/a.ab", digest, 10, 0, {}},
           Case{"pack/b.ab|0123456789abcdef0123456789abcdef|2048|AssetType:1|order:3", "pack/b.ab", digest,
                2048, 1, 3},
           Case{"c.ab|0123456789abcdef0123456789abcdef|5|AssetType:3", "c.ab", digest, 5, 3, {}},
           // The whole second piece is the type, two digits included.
           Case{"d.ab|0123456789abcdef0123456789abcdef|5|AssetType:12", "d.ab", digest, 5, 12, {}},
           // Six fields or more: type 0, whatever the fourth says.
           Case{"e.ab|0123456789abcdef0123456789abcdef|5|AssetType:1|order:2|x", "e.ab", digest, 5, 0, {}},
           Case{"e.ab|0123456789abcdef0123456789abcdef|5|garbage|x|y|z", "e.ab", digest, 5, 0, {}},
           // The name stays exactly as written.
           Case{" f g.ab |0123456789abcdef0123456789abcdef|5", " f g.ab ", digest, 5, 0, {}},
           Case{"h.ab|0123456789abcdef0123456789abcdef|7|AssetType:1|order:x", "h.ab", digest, 7, 1, {}},
       }) {
    SCOPED_TRACE(c.line);
    FileListLine parsed = UpdateFileFormats::ParseFileListLine(c.line);
    EXPECT_EQ(parsed.name, c.name);
    EXPECT_EQ(parsed.md5, c.md5);
    EXPECT_EQ(parsed.size, c.size);
    EXPECT_EQ(parsed.assetType, c.type);
    EXPECT_EQ(parsed.downloadOrder, c.order);
    // AssetType takes the raw line, so it has to agree with the full parse on every row, including
    // those where six or more fields force type 0.
    EXPECT_EQ(UpdateFileFormats::AssetType(c.line), c.type);
  }
}

// The rows cover missing fields, sizes that are empty, not numeric or out of range, and types
// without a readable number. ParseSize answers a bad size with an empty optional; the line parser
// has to turn that into an exception.
TEST(UpdateFileFormatsTest, BrokenLinesThrowFormatErrors) {
  for (const char* line :
       {"a.ab", "a.ab|md5", "a.ab|md5|ten", "a.ab|md5|10|AssetType", "a.ab|md5|10|AssetType:x",
        "a.ab|md5|10|AssetType:|order:1", "a.ab|md5||AssetType:1", "a.ab|md5|-5", "a.ab|md5|-0x1",
        "a.ab|md5|2147483648", "a.ab|md5|9223372036854775807", "a.ab|md5|99999999999999999999"}) {
    EXPECT_THROW(UpdateFileFormats::ParseFileListLine(line), engine::FormatError) << line;
  }
}

// A listed size comes from the server: negative or huge ones are refused when read, and the totals the
// update adds up from them hold at the largest value instead of wrapping.
TEST(UpdateFileFormatsTest, SizesAreBoundedWhenReadAndTheirSumsSaturate) {
  struct Case {
    const char* field;
    std::optional<std::int64_t> size;
  };
  // The ceiling is the largest signed 32-bit value although the result is 64 bits wide: 2147483647
  // passes and 2147483648 does not. "-0" passes because its value is 0, so the minus sign alone is
  // no reason to refuse.
  for (const Case& c :
       {Case{"0", 0}, Case{"2147483647", 2147483647}, Case{" 12 ", 12}, Case{"+3", 3}, Case{"-5", {}},
        Case{"-0", 0}, Case{"2147483648", {}}, Case{"9223372036854775807", {}},
        Case{"9223372036854775808", {}}, Case{"", {}}, Case{"5x", {}}}) {
    EXPECT_EQ(UpdateFileFormats::ParseSize(c.field), c.size) << '"' << c.field << '"';
  }
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(UpdateFileFormats::AddSizes(5, 7), 12);
  EXPECT_EQ(UpdateFileFormats::AddSizes(kMax - 1, 1), kMax);
  // The exact sum would be kMax + 1. Signed overflow is undefined in C++, so the clamp has to be
  // decided before the addition is made.
  EXPECT_EQ(UpdateFileFormats::AddSizes(kMax - 1, 2), kMax);
  EXPECT_EQ(UpdateFileFormats::AddSizes(kMax, kMax), kMax);
  EXPECT_EQ(UpdateFileFormats::AddSizes(10, -5), 10) << "a negative size adds nothing";
  std::int64_t total = 0;
  // Three additions reach kMax - 1, the fourth hits the ceiling and the fifth must stay there.
  for (int i = 0; i < 5; ++i) total = UpdateFileFormats::AddSizes(total, kMax / 3);
  EXPECT_EQ(total, kMax);
}

TEST(UpdateFileFormatsTest, TheLocalizationFilterDropsOnlyOtherLanguages) {
  const std::vector<std::string> files = {
      "common/a.ab|m|1",  "lang&en/b.ab|m|1",       "lang&zh_tw/c.ab|m|1",
      "mult_en/d.ab|m|1", "mult_fr/e.ab|m|1",       "mult&en/f.ab|m|1",
      "EN&/g.ab|m|1",     "multilingual_en.ab|m|1", "en_voice.ab|m|1",
  };
  // Names with "&" or "mult" are kept only if they contain the language in lower case, so
  // "EN&/g.ab" is dropped even for "EN". "en_voice.ab" has neither mark and passes for every
  // language tried here.
  EXPECT_EQ(UpdateFileFormats::GetLocalizationFiles(files, "EN"),
            (std::vector<std::string>{"common/a.ab|m|1", "lang&en/b.ab|m|1", "mult_en/d.ab|m|1",
                                      "mult&en/f.ab|m|1", "multilingual_en.ab|m|1", "en_voice.ab|m|1"}));
  EXPECT_EQ(UpdateFileFormats::GetLocalizationFiles(files, "zh_TW"),
            (std::vector<std::string>{"common/a.ab|m|1", "lang&zh_tw/c.ab|m|1", "en_voice.ab|m|1"}));

  // The call without a language reads this setting, so it must be assigned first. "Fr" is lowered
  // as well, which is how it matches "mult_fr".
  Config::User_Config::localization = "Fr";
  EXPECT_EQ(UpdateFileFormats::GetLocalizationFiles(files),
            (std::vector<std::string>{"common/a.ab|m|1", "mult_fr/e.ab|m|1", "en_voice.ab|m|1"}));
}

// The text is compared whole and untrimmed, unlike a version text: "1\n" does not count as "1".
TEST(UpdateFileFormatsTest, OnlyExactlyOneSwitchesSplitOn) {
  EXPECT_TRUE(UpdateFileFormats::IsSplitAll("1"));
  for (const char* text : {"", "0", "1\n", " 1", "11", "true"})
    EXPECT_FALSE(UpdateFileFormats::IsSplitAll(text)) << text;
}

TEST(UpdateFileFormatsTest, TheRequestStampPutsTheMinutesWhereTheMonthWouldBe) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 10;  // November, which the stamp never shows
  t.tm_mday = 5;
  t.tm_min = 7;
  t.tm_sec = 9;
  // The stamp is year, minute, day, hour on a 12-hour clock, minute, second. Hours 0 and 12 both
  // print 12 and hour 23 prints 11, so times twelve hours apart on the same day share a stamp.
  const std::vector<std::pair<int, std::string>> hours = {
      {0, "20240705120709"}, {9, "20240705090709"}, {12, "20240705120709"}, {23, "20240705110709"}};
  for (const auto& [hour, stamp] : hours) {
    t.tm_hour = hour;
    EXPECT_EQ(UpdateFileFormats::RequestStamp(t), stamp) << hour;
  }
  // With no fixed time to compare against, only the length is checked: four digits of year and
  // five pairs.
  EXPECT_EQ(UpdateFileFormats::RequestStamp().size(), 14u);
}

}  // namespace
