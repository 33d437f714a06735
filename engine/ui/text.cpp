#include "engine/ui/text.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {
// Main thread only, like every UI object.
Handle<Font>& Slot() {
  static Handle<Font> font;
  return font;
}
}  // namespace

Handle<Font> SharedUiFont::Get() {
  return Slot();
}

void SharedUiFont::Set(const Handle<Font>& font) {
  Slot() = font;
}

TextGenerationSettings Text::GenerationSettings() const {
  TextGenerationSettings s;
  s.font = font.Get();
  s.fontSize = fontSize;
  s.lineSpacing = lineSpacing;
  s.richText = richText;
  if (horizontalOverflow == HorizontalWrapMode::Wrap)
    if (auto* rect = dynamic_cast<const RectTransform*>(GetTransform())) s.wrapWidth = rect->GetRect().width;
  return s;
}

float Text::preferredWidth() const {
  return TextGenerator::PreferredWidth(text, GenerationSettings());
}

float Text::preferredHeight() const {
  return TextGenerator::PreferredHeight(text, GenerationSettings());
}
namespace {

// The shared font is set anew by the run that needs it.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Slot() = nullptr; }), true);

}  // namespace

}  // namespace engine
