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
    if (const RectTransform* rect = RectTransform::From(GetTransform())) s.wrapWidth = rect->GetRect().width;
  return s;
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
  TextGenerationSettings s = GenerationSettings();
  s.generationExtents = extents;
  if (const RectTransform* rect = rectTransform()) s.pivot = rect->pivot;
  s.textAnchor = alignment;
  s.color = color;
  return s;
}

void Text::SetText(std::string value) {
  if (value == text) return;
  text = std::move(value);
  SetVerticesDirty();
}

Text::Inputs Text::CurrentInputs() const {
  return {text, font.Get(), fontSize, alignment, richText, lineSpacing, horizontalOverflow, verticalOverflow};
}

bool Text::InputsChanged(const Inputs& than) const {
  // Field by field, so that the frame's check copies nothing.
  return text != than.text || font.Get() != than.font || fontSize != than.fontSize ||
         alignment != than.alignment || richText != than.richText || lineSpacing != than.lineSpacing ||
         horizontalOverflow != than.horizontalOverflow || verticalOverflow != than.verticalOverflow;
}

void Text::CheckSettings() {
  MeshGraphic::CheckSettings();
  // An inactive text is built when it is enabled, and its layout marked then.
  if (InputsChanged(marked_) && IsActiveAndEnabled()) {
    marked_ = CurrentInputs();
    SetVerticesDirty();
  }
  if (!InputsChanged(laidOut_)) return;
  laidOut_ = CurrentInputs();
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  marked_ = CurrentInputs();
  const RectTransform* rect = rectTransform();
  const Rect r = rect ? rect->GetRect() : Rect();
  TextGenerator generator;
  generator.Populate(text, GetGenerationSettings(Vector2(r.width, r.height)));
  const std::vector<UIVertex>& verts = generator.verts();
  // The last four stand at the text's end and draw nothing.
  for (std::size_t q = 0; q + 8 <= verts.size(); q += 4)
    vh.AddUIVertexQuad({verts[q], verts[q + 1], verts[q + 2], verts[q + 3]});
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
