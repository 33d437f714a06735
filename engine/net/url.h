#pragma once
// Checked pieces of network addresses. Host and port texts that come from scripts or servers are checked
// here before they become part of a URL, so a text cannot smuggle in a path, a user name or a query.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

// True for a host name (dot-separated labels of ASCII letters, digits, "-" and "_", at most 253
// characters, no label empty or longer than 63), an IPv4 literal, or an IPv6 literal with or without
// brackets. Refuses everything else, in particular "/", "@", "?", "#", ":" outside an IPv6 literal,
// blanks, control characters and non-ASCII text.
bool IsHostText(std::string_view host);
// True for an IPv4 or IPv6 literal (IPv6 with or without brackets).
bool IsIpLiteral(std::string_view host);
// The host as it goes into a URL's authority: IPv6 literals in brackets, everything else unchanged.
std::string UrlHost(std::string_view host);

struct WebSocketUrl {
  bool secure = false;  // wss
  std::string host;     // without brackets
  std::uint16_t port = 0;
  std::string target;  // path and query, starting with "/"
};

// A value as it goes into a query text ("name=value&..."): every byte that could change the query's
// structure or is not legal in a URI becomes "%" and two upper-case hexadecimal digits: "&", "=", "#",
// "+", "?", "%", space, control characters, non-ASCII bytes and the characters RFC 3986 does not allow at
// all ('"', "<", ">", "\", "^", "`", "{", "|", "}", "[", "]"). Everything else passes unchanged. The value
// is the player's own text, so the server decodes exactly it: "a&method=x" gives "a%26method%3Dx", and
// "100%25" gives "100%2525" (a "%" is never taken for an encoding made before).
std::string EncodeQueryValue(std::string_view value);

// Parses "ws://host[:port][/target]" or "wss://..."; the port defaults to 80 or 443 and must be 1 to
// 65535; the target must be printable ASCII without blanks or "#". None for anything else.
std::optional<WebSocketUrl> ParseWebSocketUrl(std::string_view url);

}  // namespace engine::net
