#pragma once
// UTF-8 helpers of the user interface's text code: texts are std::string holding UTF-8, and these count
// and cut them by code points. A malformed byte reads as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace Brimwick::detail {

// The code point at `i`, advancing `i` past it.
char32_t NextCodePoint(std::string_view text, std::size_t& i);
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);
std::size_t CodePointCount(std::string_view text);
// The first `count` code points of `text` (all of it when shorter), cut on a code point's boundary.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace Brimwick::detail
