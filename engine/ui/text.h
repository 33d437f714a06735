#pragma once
// Text elements: a text with its font, size, alignment, line spacing, wrapping and rich-text switch. Glyphs
// are not drawn; the text's preferred size is measured from the font's metrics (text_generator.h), and
// layout groups and fitters read it. Its mesh holds one quad per character where the layout places it; a
// change of the text or of its settings rebuilds it at the frame's canvas update (mesh_graphic.h).

#include <string>

#include "engine/asset/font.h"
#include "engine/ui/layout.h"
#include "engine/ui/mesh_graphic.h"
#include "engine/ui/text_generator.h"

namespace engine {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public MeshGraphic, public ILayoutElement {
  ZR5_TYPE(Text, MeshGraphic, "Engine.UI.Text")

 public:
  static void Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Property("preferredWidth", &Text::preferredWidth)
        .Property("preferredHeight", &Text::preferredHeight);
  }

  Tracked<std::string> text{this, {}};
  // None until a font is given; a text without one is measured with the fallback table.
  Tracked<Handle<Font>> font{this, nullptr};
  Tracked<int> fontSize{this, 14};
  Tracked<TextAlignment> alignment{this, TextAlignment::UpperLeft};
  // Whether markup tags in the text are read as rich text (default true).
  Tracked<bool> richText{this, true};
  // Multiplies the distance between lines (default 1).
  Tracked<float> lineSpacing{this, 1.0f};
  // Wrap (the default) breaks lines at the rectangle's width.
  Tracked<HorizontalWrapMode> horizontalOverflow{this, HorizontalWrapMode::Wrap};
  Tracked<VerticalWrapMode> verticalOverflow{this, VerticalWrapMode::Truncate};

  // The width of the widest line, unwrapped.
  float preferredWidth() const override;
  // The height of every line, wrapped at the rectangle's width unless the text overflows horizontally.
  float preferredHeight() const override;
  // The settings the text is measured with; `wrapWidth` is that of the rectangle (0 without one).
  TextGenerationSettings GenerationSettings() const;
  // The same for laying its vertices out in a rectangle of `extents`: the rectangle's pivot, the
  // alignment and the colour besides.
  TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
  // Layout units per canvas unit. Layout works in the canvas's own units here, so 1.
  float pixelsPerUnit() const { return 1.0f; }
  // Sets the text and marks the vertices dirty when it changed (a plain write of `text` is noticed by the
  // frame's look for changes).
  void SetText(std::string value);

  // A change of the text or its settings marks the vertices dirty and the layout changed.
  void CheckSettings() override;
  bool FeedsLayout() const override { return true; }

 protected:
  // One quad per character of the text, laid out in the rectangle.
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  // What the vertices were marked for last; a change of any of it marks them again.
  struct Inputs {
    std::string text;
    const Font* font = nullptr;
    int fontSize = 0;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool richText = true;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  };
  Inputs CurrentInputs() const;
  bool InputsChanged(const Inputs& than) const;
  Inputs marked_;
  // What the layout saw last (the mesh's mark moves with rebuilds, which a layout does not follow).
  Inputs laidOut_;
};

// The font for text elements made from built-in templates before any bundle is loaded. The bundle manager
// sets it once its resident font bundle is loaded; none until then.
class SharedUiFont {
 public:
  static Handle<Font> Get();
  static void Set(const Handle<Font>& font);
};

}  // namespace engine
