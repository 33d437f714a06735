#pragma once
// Input fields: an editable line of text. Selecting the field (a press on it) focuses it; while focused
// it takes the frame's typed text (engine/input), Backspace removes the last character, Return ends the
// edit of a single-line field and Escape ends it with the text the edit began with. Ending an edit (also by
// deselection) raises onEndEdit with the text. The shown text goes to textComponent (stars for a
// password); the placeholder shows while the text is empty.

#include <string>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

class InputField : public Selectable, public IUpdateSelectedHandler, public IPointerClickHandler {
  ZR5_TYPE(InputField, Selectable, "Engine.UI.InputField")

 public:
  enum class ContentType { Standard = 0, Password = 7 };
  enum class LineType { SingleLine = 0, MultiLineNewline = 2 };

  static void Describe(TypeBuilder<InputField>& t) {
    t.Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("m_Text", &InputField::text_)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("lineType", &InputField::lineType)
        .Field("readOnly", &InputField::readOnly)
        .Property("text", &InputField::GetText, &InputField::SetText)
        .Property("isFocused", &InputField::IsFocused)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField)
        .Event("onValueChanged", &InputField::onValueChanged)
        .Event("onEndEdit", &InputField::onEndEdit);
  }

  Handle<Text> textComponent;
  Handle<Graphic> placeholder;
  // Characters (code points) at most; 0, the default, for no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Cut to characterLimit; a change raises onValueChanged.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit (onEndEdit) when focused.
  void DeactivateInputField();

  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnUpdateSelected(BaseEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;

 protected:
  void OnEnable() override { UpdateLabel(); }
  void OnDisable() override;

 private:
  void Set(std::string text, bool notify);
  void UpdateLabel();
  std::string Limited(std::string text) const;

  std::string text_;
  std::string original_;
  bool focused_ = false;
};

}  // namespace engine
