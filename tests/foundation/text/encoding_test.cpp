#include "foundation/text/encoding.h"

#include <gtest/gtest.h>

namespace Quillmore {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(EncodingTest, ValidTextRoundTrips) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // 1-, 2-, 3- and 4-byte characters
  EXPECT_EQ(Encoding::GetBytes(text), Bytes(text));
  EXPECT_EQ(Encoding::GetString(Encoding::GetBytes(text)), text);
  EXPECT_TRUE(Encoding::GetBytes("").empty());
  EXPECT_EQ(Encoding::GetString({}), "");
}

TEST(EncodingTest, InvalidSequencesBecomeOneReplacementPerMaximalPart) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"\xC3(", R + "("},                    // lead byte without continuation
      {"\x80x", R + "x"},                    // stray continuation byte
      {"\xC0\xAF", R + R},                   // overlong form: neither byte can start a character
      {"\xE0\x80\x80", R + R + R},           // overlong three-byte form
      {"\xED\xA0\x80", R + R + R},           // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},   // above U+10FFFF
      {"\xE2\x82", R},                       // truncated at the end: one replacement
      {"\xE2\x82x", R + "x"},                // truncated in the middle
      {"\xF0\x9F\x98", R},                   // truncated four-byte form
      {"\xFF\xFE", R + R},                   // bytes never used in UTF-8
      {"\xEF\xBB\xBFok", "\xEF\xBB\xBFok"},  // a byte-order mark is kept as a character
  };
  for (const Case& c : cases)
    EXPECT_EQ(Encoding::GetString(Bytes(c.in)), c.out) << testing::PrintToString(c.in);
}

}  // namespace
}  // namespace Quillmore
