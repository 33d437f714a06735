/*
 * Checks the URL helpers with fixed inputs: which text passes as a host, how a host is written
 * into a URL, how a WebSocket URL splits into its parts, and how a query value is escaped. An IPv6
 * host has two forms here: the parser hands it back bare, and UrlHost puts the brackets on for use
 * in a URL. The tests share no state and can run in any order.
 */
#include "engine/net/url.h"

#include <gtest/gtest.h>

#include <string_view>

namespace engine::net {
namespace {

TEST(UrlTest, HostTextAcceptsNamesAndIpLiteralsOnly) {
  struct Case {
    const char* host;
    bool ok;
  };
  const Case cases[] = {
      {"game.example.com", true},
      {"localhost", true},
      {"127.0.0.1", true},
      {"::1", true},
      {"[::1]", true},
      {"s1-game_02.cn", true},
      {"", false},
      {"a..b", false},
      {".a", false},
      {"a.", false},
      {"evil.com/path", false},
      {"user@host", false},
      {"host?x=1", false},
      {"host#frag", false},
      {"host name", false},
      {"host\tx", false},
      {"host\nx", false},
      {"h\x01", false},
      {"host:80", false},
      {"[::1", false},
      {"\xe6\xb8\xb8\xe6\x88\x8f.cn", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHostText(c.host), c.ok) << c.host;
  // Every byte counts: the address readers would see only the part before a NUL.
  using std::string_view_literals::operator""sv;
  for (std::string_view withNul :
       {"127.0.0.1\0/evil"sv, "127.0.0.1\0"sv, "::1\0@x"sv, "[::1\0]"sv, "game.example.com\0"sv, "\0"sv}) {
    EXPECT_FALSE(IsHostText(withNul)) << withNul.size();
    EXPECT_FALSE(IsIpLiteral(withNul)) << withNul.size();
  }
  // A DNS label holds at most 63 bytes, so 64 and 63 pin both sides of the limit.
  EXPECT_FALSE(IsHostText(std::string(64, 'a') + ".com"));
  EXPECT_TRUE(IsHostText(std::string(63, 'a') + ".com"));
}

TEST(UrlTest, UrlHostBracketsIpv6Only) {
  EXPECT_EQ(UrlHost("::1"), "[::1]");
  EXPECT_EQ(UrlHost("[::1]"), "[::1]");
  EXPECT_EQ(UrlHost("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(UrlHost("game.example.com"), "game.example.com");
}

TEST(UrlTest, ParsesWebSocketUrls) {
  auto plain = ParseWebSocketUrl("ws://127.0.0.1:9000");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->secure);
  EXPECT_EQ(plain->host, "127.0.0.1");
  EXPECT_EQ(plain->port, 9000);
  // With no path in the URL, the target is still "/".
  EXPECT_EQ(plain->target, "/");

  auto secure = ParseWebSocketUrl("wss://game.example.com/socket?v=2");
  ASSERT_TRUE(secure);
  EXPECT_TRUE(secure->secure);
  // No port is given, so wss falls back to 443.
  EXPECT_EQ(secure->port, 443);
  EXPECT_EQ(secure->target, "/socket?v=2");

  auto v6 = ParseWebSocketUrl("ws://[::1]:81/");
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->port, 81);

  // Ports 0 and 65536 sit just outside the valid range, and the eleven-digit port would overflow
  // 32 bits. An IPv6 host without brackets is refused, as its colons can't be told from the
  // port's.
  for (const char* bad :
       {"http://a:1", "ws://", "ws://a:0", "ws://a:65536", "ws://a:", "ws://a:-1", "ws://a:+1", "ws://u@a:1",
        "ws://a b:1", "ws://a:1/x y", "ws://a:1/#f", "ws://::1:80", "ws://[::1]x", "ws://a:99999999999"}) {
    EXPECT_FALSE(ParseWebSocketUrl(bad)) << bad;
  }
}

TEST(UrlTest, QueryValuesKeepOnlyWhatCannotChangeTheQuery) {
  // The explicit length 3 in the NUL case keeps the bytes after the NUL in the value.
  const std::pair<std::string, std::string> cases[] = {
      {"a&method=x", "a%26method%3Dx"},
      {"#+?", "%23%2B%3F"},
      {"a b\tc\n", "a%20b%09c%0A"},
      {"\x7f", "%7F"},
      {"\xe4\xb8\xad", "%E4%B8%AD"},  // non-ASCII bytes, one by one
      {"\"<>\\^`{|}[]", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      {"100%", "100%25"},
      {"%2", "%252"},
      {"%zz", "%25zz"},
      // A "%" is the player's own text, whatever follows it: the server decodes exactly the value.
      {"100%25", "100%2525"},
      {"%20 and %e4%B8", "%2520%20and%20%25e4%25B8"},
      {"AZaz09-._~!$'()*,;:@/", "AZaz09-._~!$'()*,;:@/"},
      {std::string("a\0b", 3), "a%00b"},
      {"", ""},
  };
  for (const auto& [value, encoded] : cases) EXPECT_EQ(EncodeQueryValue(value), encoded) << value;
}

}  // namespace
}  // namespace engine::net
