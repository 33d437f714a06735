#pragma once
// UTF-8 code points, as the text controls and the user interface count and walk them.

#include <cstddef>

namespace engine {

// Decodes the next UTF-8 code point at `i` and advances past it; a malformed byte reads as U+FFFD.
char32_t NextCodePoint(const char* text, std::size_t length, std::size_t& i);
// The number of code points.
std::size_t CodePointCount(const char* text, std::size_t length);

}  // namespace engine
