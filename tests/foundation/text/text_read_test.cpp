/*
 * Checks the text readers at their edges: trimming, decoding by byte order mark, splitting and
 * parsing of whole decimal numbers. Characters beyond ASCII are spelled as raw bytes, so the
 * inputs do not depend on how this source is encoded. The tests share no state.
 */
#include "foundation/text/text_read.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// The view carries its length, so zero bytes in UTF-16 and UTF-32 input are copied like others; a
// bare pointer to the text would end at the first of them.
std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(TextTest, TrimWhiteRemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(TrimWhite(" \t\r\n a b \r"), "a b");
  EXPECT_EQ(TrimWhite("\xE3\x80\x80x\xC2\xA0\xE2\x80\xA8"),
            "x");                                        // ideographic space, no-break space, line separator
  EXPECT_EQ(TrimWhite("\xE4\xB8\xAD"), "\xE4\xB8\xAD");  // a letter whose bytes look like nothing special
  EXPECT_EQ(TrimWhite("\x80 x \xC2"), "\x80 x \xC2");    // broken bytes are not white space
  EXPECT_EQ(TrimWhite("   "), "");
  // The no-break space stays here, whereas TrimWhite above removes the same two bytes.
  EXPECT_EQ(TrimAsciiWhite("\xC2\xA0"
                           " 1 "),
            "\xC2\xA0 1");
}

TEST(TextTest, DecodeTextFollowsTheByteOrderMark) {
  const std::string expected = "h\xC3\xA9\xF0\x9F\x98\x80";  // h, e acute, an emoji beyond the first plane
  const std::string cases[] = {
      std::string("h\xC3\xA9\xF0\x9F\x98\x80"),
      std::string("\xEF\xBB\xBFh\xC3\xA9\xF0\x9F\x98\x80"),
      std::string("\xFF\xFE"
                  "h\0\xE9\0\x3D\xD8\x00\xDE",
                  10),
      std::string("\xFE\xFF"
                  "\0h\0\xE9\xD8\x3D\xDE\x00",
                  10),
      std::string("\xFF\xFE\0\0"
                  "h\0\0\0\xE9\0\0\0\x00\xF6\x01\0",
                  16),
      std::string("\0\0\xFE\xFF"
                  "\0\0\0h\0\0\0\xE9\0\x01\xF6\x00",
                  16),
  };
  // The same text comes as plain UTF-8, UTF-8 with a mark, then UTF-16 and UTF-32 in both byte
  // orders. The little-endian UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the
  // longer one has to be looked for first.
  for (const std::string& c : cases) EXPECT_EQ(DecodeText(Bytes(c)), expected) << testing::PrintToString(c);
  // An unpaired surrogate and an odd trailing byte become replacements.
  EXPECT_EQ(DecodeText(Bytes(std::string("\xFF\xFE\x3D\xD8"
                                         "a\0"
                                         "b",
                                         7))),
            "\xEF\xBF\xBD"
            "a\xEF\xBF\xBD");
}

TEST(TextTest, SplitKeepsEmptyPiecesAndDropCarriageReturnTakesOne) {
  EXPECT_EQ(Split("a||b", '|'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("", '|'), (std::vector<std::string>{""}));
  EXPECT_EQ(Split("a\n", '\n'), (std::vector<std::string>{"a", ""}));
  // One carriage return goes per call, so of two the first stays.
  EXPECT_EQ(DropCarriageReturn("a\r\r"), "a\r");
  EXPECT_EQ(DropCarriageReturn(""), "");
}

TEST(TextTest, ParseDecimalTakesWholeNumbersWithinTheType) {
  const struct {
    std::string_view text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"42", 42},
      {" \t+7\r\n", 7},
      {"-3", -3},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"+0", 0},
      {"-0", 0},
      {"007", 7},
      {"2147483648", {}},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {"++1", {}},
      {"+-5", {}},
      {"-+5", {}},
      {"--5", {}},
      {"+ 5", {}},
      {"- 5", {}},
      {"1 2", {}},
      {"0x10", {}},
      {"12a", {}},
      {"1.0", {}},
      {"1e3", {}},
      {"\xC2\xA0"
       "5",
       {}},
  };
  // An empty optional stands for refused text. 2147483648 is one above the largest 32-bit value
  // and is refused, while the 64-bit parse below takes it.
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal<std::int32_t>(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ParseDecimal<std::int64_t>("2147483648"), 2147483648LL);
  // Unsigned types take no sign but "+".
  EXPECT_EQ(ParseDecimal<std::uint32_t>("+5"), 5u);
  EXPECT_EQ(ParseDecimal<std::uint32_t>("-5"), std::nullopt);
  EXPECT_EQ(ParseDecimal<std::uint32_t>("+-5"), std::nullopt);
}

}  // namespace
}  // namespace foundation
