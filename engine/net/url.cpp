/*
 * Checks host texts, splits WebSocket URLs and encodes query values, keeping no state. A host
 * passes as an address literal, decided by inet_pton after a length and alphabet check, or as a
 * name checked label by label. ParseWebSocketUrl peels off scheme, authority and port in that
 * order, hands the host to the same check, and fills the result's text fields only after every
 * piece has passed.
 */
#include "engine/net/url.h"

#include <arpa/inet.h>

#include <charconv>

namespace engine::net {
namespace {

// Brackets go only as a pair; a text with just one of them comes back unchanged and then fails the
// address check.
std::string_view StripBrackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

// The address readers stop at a NUL: every byte is checked against the literal's alphabet first, so the
// text they read is the whole text.
bool OnlyOf(std::string_view text, std::string_view alphabet) {
  return text.find_first_not_of(alphabet) == std::string_view::npos;
}

bool IsIpv4(std::string_view text) {
  if (text.empty() || text.size() > 15 || !OnlyOf(text, "0123456789.")) return false;
  std::string copy(text);
  in_addr out{};
  return ::inet_pton(AF_INET, copy.c_str(), &out) == 1;
}

bool IsIpv6(std::string_view text) {
  // The longest textual form, with an IPv4 tail, has 45 characters. "%" is not in the alphabet, so
  // an address with a zone such as "fe80::1%eth0" is refused.
  if (text.empty() || text.size() > 45 || !OnlyOf(text, "0123456789abcdefABCDEF:.")) return false;
  std::string copy(text);
  in6_addr out{};
  return ::inet_pton(AF_INET6, copy.c_str(), &out) == 1;
}

bool IsLabelChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  // Length of the label being read; a dot sets it back to 0, so a dot that finds 0 follows another
  // dot or starts the name.
  std::size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (IsLabelChar(c)) {
      if (++label > 63) return false;
    } else {
      return false;
    }
  }
  // A name that ends in a dot leaves 0 here and is refused, as "host." is.
  return label > 0;
}

}  // namespace

bool IsIpLiteral(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[') return host.back() == ']' && IsIpv6(StripBrackets(host));
  return IsIpv4(host) || IsIpv6(host);
}

bool IsHostText(std::string_view host) {
  return IsIpLiteral(host) || IsHostName(host);
}

std::string UrlHost(std::string_view host) {
  std::string_view bare = StripBrackets(host);
  if (IsIpv6(bare)) return "[" + std::string(bare) + "]";
  return std::string(host);
}

std::optional<WebSocketUrl> ParseWebSocketUrl(std::string_view url) {
  WebSocketUrl out;
  if (url.starts_with("ws://")) {
    url.remove_prefix(5);
  } else if (url.starts_with("wss://")) {
    out.secure = true;
    url.remove_prefix(6);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  std::string_view target = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);

  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The brackets stay on for the host check, which then accepts nothing but IPv6 between them.
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    // Splitting at the last colon turns "fe80::1:80" into host "fe80::1" and port "80"; the colons
    // left in the host get it refused below.
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty()) return std::nullopt;
  }
  if (!IsHostText(host)) return std::nullopt;
  // A bare IPv6 literal has colons of its own and needs the brackets in a URL.
  if (!host.starts_with('[') && host.find(':') != std::string_view::npos) return std::nullopt;

  int portNumber = out.secure ? 443 : 80;
  if (!port.empty()) {
    // Five digits at most keep the number well within an int; "99999" parses and then fails the
    // range check.
    if (port.size() > 5) return std::nullopt;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), portNumber);
    // The parse must use up the whole text, so "80a" is refused. "-1" parses and fails the range
    // check.
    if (ec != std::errc() || end != port.data() + port.size()) return std::nullopt;
  }
  if (portNumber < 1 || portNumber > 65535) return std::nullopt;

  for (char c : target)
    if (c <= ' ' || c > '~' || c == '#') return std::nullopt;

  out.host = std::string(StripBrackets(host));
  out.port = static_cast<std::uint16_t>(portNumber);
  out.target = std::string(target);
  return out;
}

std::string EncodeQueryValue(std::string_view value) {
  auto keeps = [](unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
      case '-':
      case '.':
      case '_':
      case '~':  // unreserved
      case '!':
      case '$':
      case '\'':
      case '(':
      case ')':
      case '*':
      case ',':
      case ';':  // harmless sub-delims
      case ':':
      case '@':
      case '/':
        return true;
      default:
        return false;
    }
  };
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Unsigned, because a plain char may be negative and the shift below must give an index from 0
    // to 15: byte 0xC3 gives 12 and 3, hence "%C3".
    const auto c = static_cast<unsigned char>(value[i]);
    if (keeps(c)) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

}  // namespace engine::net
