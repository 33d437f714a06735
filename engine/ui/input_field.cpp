/*
 * Edits a string from each frame's typed input and mirrors it to a label and a placeholder.
 * Typing, Escape and the public setters share one path that cuts the text to the limit, compares
 * it with the current text, refreshes the label and raises the change event if asked. Input counts
 * only while focused; gaining focus saves the text that Escape restores.
 */
#include "engine/ui/input_field.h"

#include "engine/input/input.h"
#include "engine/ui/code_points.h"

namespace engine {
namespace {

// The byte length of the first `count` code points.
std::size_t PrefixBytes(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) NextCodePoint(text.data(), text.size(), i);
  return i;
}

void RemoveLastCodePoint(std::string& text) {
  std::size_t end = text.size();
  // UTF-8 continuation bytes look like 10xxxxxx, so the walk back stops at a character's first
  // byte: 61 C3 A9 is cut at C3, leaving 61. Empty text stays empty.
  while (end > 0) {
    --end;
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) break;
  }
  text.resize(end);
}

}  // namespace

std::string InputField::Limited(std::string text) const {
  if (characterLimit > 0) text.resize(PrefixBytes(text, static_cast<std::size_t>(characterLimit)));
  return text;
}

void InputField::Set(std::string text, bool notify) {
  text = Limited(std::move(text));
  if (text == text_) {
    // Refreshed even for equal text, since the label or content type may have been changed
    // meanwhile.
    UpdateLabel();
    return;
  }
  text_ = std::move(text);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string text) {
  Set(std::move(text), true);
}
void InputField::SetTextWithoutNotify(std::string text) {
  Set(std::move(text), false);
}

void InputField::UpdateLabel() {
  if (Text* label = textComponent.Get())
    label->text = contentType == ContentType::Password
                      ? std::string(CodePointCount(text_.data(), text_.size()), '*')
                      : text_;
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || readOnly || !IsInteractable()) return;
  focused_ = true;
  original_ = text_;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a handler that calls back in here returns at once.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnSelect(BaseEventData& eventData) {
  Selectable::OnSelect(eventData);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
  DeactivateInputField();
  Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerEventData::InputButton::Left) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData&) {
  if (!focused_) return;
  if (Input::GetKeyDown(KeyCode::Escape)) {
    Set(original_, true);
    DeactivateInputField();
    return;
  }
  std::string text = text_;
  bool submit = false;
  if (Input::GetKeyDown(KeyCode::Backspace)) RemoveLastCodePoint(text);
  for (const char c : Input::InputString()) {
    if (c == '\b') {
      RemoveLastCodePoint(text);
    } else if (c == '\n' || c == '\r') {
      if (lineType == LineType::SingleLine) {
        submit = true;
        // Characters after the line break in the same frame are dropped: "ab\ncd" adds only "ab".
        break;
      }
      text += '\n';
    } else {
      text += c;
    }
  }
  if (Input::GetKeyDown(KeyCode::Return) && lineType == LineType::SingleLine) submit = true;
  // One call for the whole frame raises onValueChanged at most once, and before onEndEdit.
  Set(std::move(text), true);
  if (submit) DeactivateInputField();
}

void InputField::OnDisable() {
  focused_ = false;
  Selectable::OnDisable();
}

}  // namespace engine
