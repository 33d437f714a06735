#pragma once
// Glyph advances and line metrics of a font, read with FreeType from the font's own bytes (every table
// checked against them, so a hostile font is refused, never trusted); a fixed table of em fractions stands
// in when there is no font file to read (no font, or bytes that are no font).

#include <cstdint>
#include <memory>

namespace engine {

class Font;

namespace detail {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Horizontal advance of the code point at `size` pixels per em.
  virtual float Advance(char32_t codePoint, float size) const = 0;
  // Ascent minus descent plus line gap at `size` pixels per em.
  virtual float LineHeight(float size) const = 0;

  // The metrics of `font` (parsed once per font and kept while the font lives), or the fallback table.
  // Main thread only.
  static const FontMetrics& For(const Font* font);
  static const FontMetrics& Fallback();
};

// Decodes the next UTF-8 code point at `i` and advances past it; a malformed byte reads as U+FFFD.
char32_t NextCodePoint(const char* text, std::size_t length, std::size_t& i);
// The number of code points.
std::size_t CodePointCount(const char* text, std::size_t length);

}  // namespace detail
}  // namespace engine
