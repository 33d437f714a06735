#pragma once
// Text measurement: the lines a text breaks into and the size it needs, from the font's real glyph
// advances and line height (a fixed table stands in when no font is packaged). Rich-text tags (<b>, <i>,
// <color=...>, <size=...>, <material=...> and their closing tags) cost no width; <size=N> sets the size of
// the glyphs it encloses. Lines break at "\n" and, when wrapping, after spaces and around CJK characters;
// a word longer than the line breaks between characters.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

struct TextGenerationSettings {
  // None measures with the fallback table.
  const Font* font = nullptr;
  // Pixels per em.
  int fontSize = 14;
  // Multiplies the height of every line after the first.
  float lineSpacing = 1.0f;
  bool richText = true;
  // Lines wrap at this width; 0 or below, they only break at "\n".
  float wrapWidth = 0.0f;
};

struct TextLine {
  // The visible characters of the line (tags removed), in UTF-8.
  std::string text;
  float width = 0.0f;
  float height = 0.0f;
};

class TextGenerator {
 public:
  TextGenerator() = delete;
  // At least one line, also for an empty text.
  static std::vector<TextLine> Lines(std::string_view text, const TextGenerationSettings& settings);
  // The widest line without wrapping.
  static float PreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  // The height of all lines, wrapped at settings.wrapWidth.
  static float PreferredHeight(std::string_view text, const TextGenerationSettings& settings);
  // The text with its rich-text tags removed.
  static std::string StripTags(std::string_view text);
};

}  // namespace engine
