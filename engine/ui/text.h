#pragma once
// Text elements: a text with its font, size, alignment and rich-text switch. Layout and glyphs are not
// modelled.

#include <string>

#include "engine/asset/font.h"
#include "engine/ui/graphic.h"

namespace engine {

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

class Text : public Graphic {
  ZR5_TYPE(Text, Graphic, "Engine.UI.Text")

 public:
  static void Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText);
  }

  std::string text;
  // None until a font is given.
  Handle<Font> font;
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;
  // Whether markup tags in the text are read as rich text (default true).
  bool richText = true;
};

// The font for text elements made from built-in templates before any bundle is loaded. The bundle manager
// sets it once its resident font bundle is loaded; none until then.
class SharedUiFont {
 public:
  static Handle<Font> Get();
  static void Set(const Handle<Font>& font);
};

}  // namespace engine
