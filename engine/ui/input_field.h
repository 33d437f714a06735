#pragma once
// Input fields: an editable line of text. A change of the text raises onValueChanged; the end of an edit
// raises onEndEdit with the text.

#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class InputField : public Component {
  ZR5_TYPE(InputField, Component, "Engine.UI.InputField")

 public:
  static void Describe(TypeBuilder<InputField>& t) {
    t.Field("m_Text", &InputField::text_).Property("text", &InputField::GetText, &InputField::SetText);
  }

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // A change raises onValueChanged.
  void SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    onValueChanged.Invoke(text_);
  }
  void SetTextWithoutNotify(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace engine
