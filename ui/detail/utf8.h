#pragma once
// UTF-8 helpers of the user interface's text code beside the engine's code points (engine/ui/code_points.h):
// texts are std::string holding UTF-8; these decode, encode and cut them by code points as the engine counts
// them (a malformed byte reads as U+FFFD).

#include <cstddef>
#include <string>
#include <string_view>

namespace Brimwick::detail {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
// The first `count` code points of `text` (all of it when shorter), cut on a code point's boundary.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace Brimwick::detail
