#pragma once
// Dropdowns: one choice among a list of options. The caption shows the chosen option; a click opens the
// list, a copy of the template object under the dropdown with one copy of the template's item (its first
// toggle) per option, and choosing an item sets the value and closes the list.

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

struct DropdownOption {
  std::string text;
  Handle<Sprite> image;
};

// As a value an option is its text, or a list of its text and its sprite.
template <>
struct ValueTraits<DropdownOption> {
  static Value ToValue(const DropdownOption& o) { return Value(Value::List{o.text, Value(o.image)}); }
  static bool FromValue(const Value& v, DropdownOption& out) {
    if (const std::string* text = v.Ptr<std::string>()) return out = {*text, nullptr}, true;
    const Value::List* list = v.AsList();
    if (!list || list->empty() || list->size() > 2) return false;
    DropdownOption o;
    if (!ValueTraits<std::string>::FromValue((*list)[0], o.text)) return false;
    if (list->size() == 2 && !ValueTraits<Handle<Sprite>>::FromValue((*list)[1], o.image)) return false;
    out = std::move(o);
    return true;
  }
};

class Dropdown : public Selectable, public IPointerClickHandler {
  ZR5_TYPE(Dropdown, Selectable, "Engine.UI.Dropdown")

 public:
  static void Describe(TypeBuilder<Dropdown>& t) {
    t.Field("template", &Dropdown::listTemplate)
        .Field("captionText", &Dropdown::captionText)
        .Field("captionImage", &Dropdown::captionImage)
        .Field("options", &Dropdown::options)
        .Field("m_Value", &Dropdown::value_)
        .Property("value", &Dropdown::Value, &Dropdown::SetValue)
        .Property("isExpanded", &Dropdown::IsExpanded)
        .Method("Show", &Dropdown::Show)
        .Method("Hide", &Dropdown::Hide)
        .Method("RefreshShownValue", &Dropdown::RefreshShownValue)
        .Event("onValueChanged", &Dropdown::onValueChanged);
  }

  // The object copied to make the list (inactive in the template); none makes a dropdown that never opens.
  Handle<RectTransform> listTemplate;
  Handle<Text> captionText;
  Handle<Image> captionImage;
  std::vector<DropdownOption> options;
  Event<int> onValueChanged;

  int Value() const { return value_; }
  // Limited to the options; a change raises onValueChanged and shows the option in the caption.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();

  bool IsExpanded() const { return static_cast<bool>(list_); }
  void Show();
  void Hide();
  // The open list's object, or none.
  SceneObject* List() const { return list_.Get(); }

  void OnPointerClick(PointerEventData& eventData) override;

 protected:
  void OnEnable() override { RefreshShownValue(); }
  void OnDisable() override;

 private:
  void Set(int value, bool notify);

  int value_ = 0;
  Handle<SceneObject> list_;
};

}  // namespace engine
