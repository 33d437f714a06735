#pragma once
// Text layout: the lines a text breaks into, the size it needs and where each of its characters stands,
// from the font's real glyph advances and line height (a fixed table stands in when no font is packaged).
// Rich-text tags (<b>, <i>, <color=...>, <size=...>, <material=...> and their closing tags) cost no width;
// <size=N> sets the size of the glyphs it encloses, at most kMaxTagSize. Lines break at "\n" and, when
// wrapping, after spaces and around CJK characters; a word longer than the line breaks between characters.
// Zero-width characters (U+200B to U+200D, U+2060, U+FEFF) take no room.
//
// One line breaker does all of it, so a text's measured size, its lines, its vertices and a measure built
// up piece by piece (TextMeasure) always agree.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Font;

// Where a text sits in its rectangle.
enum class TextAlignment {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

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
  // For the vertices only: the rectangle the text is placed in (its size; zero by default), the pivot of
  // that rectangle as a fraction of it (the origin of the vertices; default the centre), the alignment in
  // it and the vertices' colour.
  Vector2 generationExtents;
  Vector2 pivot{0.5f, 0.5f};
  TextAlignment textAnchor = TextAlignment::UpperLeft;
  Color color = Color::White;
};

struct TextLine {
  // The visible characters of the line (tags removed), in UTF-8.
  std::string text;
  float width = 0.0f;
  float height = 0.0f;
};

// A line of a populated layout.
struct TextLineInfo {
  // The index of the line's first character (code points of the whole text, tags included).
  int startCharIdx = 0;
  // Its own height and the y of its top edge, in the vertices' space.
  float height = 0.0f;
  float topY = 0.0f;
  float width = 0.0f;
};

class TextGenerator {
 public:
  // The largest glyph size a <size=N> tag gives; larger values are taken as this.
  static constexpr int kMaxTagSize = 500;

  // At least one line, also for an empty text.
  static std::vector<TextLine> Lines(std::string_view text, const TextGenerationSettings& settings);
  // The widest line without wrapping.
  static float PreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  // The height of all lines, wrapped at settings.wrapWidth.
  static float PreferredHeight(std::string_view text, const TextGenerationSettings& settings);
  // The text with its rich-text tags removed.
  static std::string StripTags(std::string_view text);

  // Lays `text` out as settings say and keeps the result: four vertices per character (code point) of the
  // text, tags and line breaks included, in character order, each quad top left, top right, bottom right,
  // bottom left; then four more at the end of the text. A character's quad is its advance wide and its
  // glyph size tall, standing on its line; a tag's or a line break's quad has no width, at the place of the
  // character that follows it. Replaces what an earlier call kept.
  void Populate(std::string_view text, const TextGenerationSettings& settings);
  const std::vector<UIVertex>& verts() const { return verts_; }
  int vertexCount() const { return static_cast<int>(verts_.size()); }
  // The characters laid out, the final one at the end included (so vertexCount() / 4).
  int characterCount() const { return static_cast<int>(verts_.size() / 4); }
  const std::vector<TextLineInfo>& lines() const { return lines_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }

 private:
  std::vector<UIVertex> verts_;
  std::vector<TextLineInfo> lines_;
};

// The preferred size of a text that grows by appended pieces, kept up to date at each append in the
// time of the piece (not of the whole text): what TextGenerator::PreferredWidth and PreferredHeight give
// for the concatenated pieces, as long as no rich-text tag is split between two pieces. A copy is a
// checkpoint to go back to.
class TextMeasure {
 public:
  explicit TextMeasure(const TextGenerationSettings& settings);
  ~TextMeasure();
  TextMeasure(const TextMeasure& other);
  TextMeasure& operator=(const TextMeasure& other);

  void Append(std::string_view piece);
  // Back to the empty text.
  void Clear();
  float PreferredWidth() const;
  float PreferredHeight() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
