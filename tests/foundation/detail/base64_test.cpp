/*
 * Checks the Base64 pair in both directions on the same table, then the whitespace and the
 * malformed input that decoding meets.
 */
#include "foundation/detail/base64.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"

namespace foundation::detail {
namespace {

// The span borrows the characters, so the text behind the view must outlive it; here these are
// string literals.
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

TEST(Base64Test, EncodesAndDecodesEveryPaddingLength) {
  struct Case {
    std::string_view plain;
    std::string_view encoded;
  };
  // One leftover byte gives "==", two give "=", none gives no padding; the last case yields '/'
  // characters.
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"player_one", "cGxheWVyX29uZQ=="},
                        {"\xC3\xBC\xFF\xFE", "w7z//g=="}};
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.encoded) << c.plain;
    EXPECT_EQ(Text(Base64Decode(c.encoded)), c.plain) << c.encoded;
  }
  EXPECT_EQ(Text(Base64Decode(" Zm9v\r\nYg==\t")), "foob");
}

TEST(Base64Test, RejectsMalformedTextWithoutQuotingIt) {
  // Covers wrong lengths, misplaced padding and characters outside the standard alphabet, '-' and
  // '_' among them.
  for (std::string_view bad : {"Zm9", "Zm9vY", "Zm9v!g==", "Zg=a", "====", "Z===", "Zm-v", "Zm_v"}) {
    try {
      Base64Decode(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const engine::FormatError& e) {
      EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace foundation::detail
