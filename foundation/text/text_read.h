#pragma once
// Text helpers shared by the foundation's readers.

#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The text without leading and trailing white space, where white space is every character of the
// Unicode White_Space property (so a carriage return, a no-break space and the ideographic space too).
std::string_view TrimWhite(std::string_view s);

// The text without leading and trailing ASCII white space (tab, line feed, vertical tab, form feed,
// carriage return, space): the blanks that a number's text may carry.
std::string_view TrimAsciiWhite(std::string_view s);

// The pieces of a text between separators, empty ones kept: "a||b" is three pieces, "" is one.
std::vector<std::string> Split(std::string_view text, char separator);

// The line without one trailing carriage return (a list written on Windows).
std::string_view DropCarriageReturn(std::string_view line);

// The one decimal reader of integers: a whole text as a decimal integer of type Int, ASCII blanks around
// it and one leading "+" or "-" allowed (std::from_chars takes no "+"), nothing else ("+-5" and "-+5" are
// refused); none for any other text or a value outside Int.
template <typename Int>
std::optional<Int> ParseDecimal(std::string_view text) {
  text = TrimAsciiWhite(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The text of a file's bytes, the encoding taken from a byte-order mark (UTF-8, UTF-16 or UTF-32, either
// byte order), UTF-8 without one. The mark is not part of the text; invalid sequences become U+FFFD.
std::string DecodeText(std::span<const std::uint8_t> bytes);

}  // namespace foundation
