/*
 * Keeps a chosen index in step with its caption and builds the option list on demand. Both value
 * setters go through one routine that limits the index and refreshes the caption before listeners
 * run. The open list is a temporary object, and its handle doubles as the expanded state.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/toggle.h"

namespace engine {

void Dropdown::Set(int value, bool notify) {
  const int count = static_cast<int>(options.size());
  // With three options, 7 becomes 2 and -1 becomes 0. An empty list is handled apart, because
  // clamp needs its upper bound not to be below the lower one.
  const int v = count == 0 ? 0 : std::clamp(value, 0, count - 1);
  const bool changed = v != value_;
  value_ = v;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(v);
}

void Dropdown::SetValue(int value) {
  Set(value, true);
}
void Dropdown::SetValueWithoutNotify(int value) {
  Set(value, false);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // The index returns to 0 without raising onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  const bool any = value_ >= 0 && value_ < static_cast<int>(options.size());
  if (Text* caption = captionText.Get())
    caption->text = any ? options[static_cast<std::size_t>(value_)].text : "";
  if (Image* image = captionImage.Get()) {
    image->sprite = any ? options[static_cast<std::size_t>(value_)].image : nullptr;
    // An option without a sprite turns the image component off.
    image->SetEnabled(static_cast<bool>(image->sprite));
  }
}

void Dropdown::Show() {
  if (list_ || !IsInteractable()) return;
  RectTransform* templ = listTemplate.Get();
  if (!templ) return;
  SceneObject* list = Instantiate(*templ->GetSceneObject(), GetTransform());
  list->SetName("Dropdown List");
  list_ = list;
  Toggle* item = list->GetComponentInChildren<Toggle>(true);
  if (item) {
    SceneObject* prototype = item->GetSceneObject();
    Transform* content = prototype->GetTransform()->Parent();
    // Item callbacks hold a handle instead of a raw pointer, so one that fires after the dropdown
    // is gone does nothing.
    Handle<Dropdown> self(this);
    for (std::size_t i = 0; i < options.size(); ++i) {
      SceneObject* copy = Instantiate(*prototype, content);
      copy->SetName("Item " + std::to_string(i) + ": " + options[i].text);
      copy->SetActive(true);
      if (Text* label = copy->GetComponentInChildren<Text>(true)) label->text = options[i].text;
      Toggle* toggle = copy->GetComponent<Toggle>();
      toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
      toggle->onValueChanged.Add([self, index = static_cast<int>(i)](bool on) {
        Dropdown* d = self.Get();
        if (!d || !on) return;
        d->SetValue(index);
        d->Hide();
      });
    }
    // The copied item stays in the list, hidden, beside its copies.
    prototype->SetActive(false);
  }
  list->SetActive(true);
}

void Dropdown::Hide() {
  if (SceneObject* list = list_.Get()) Destroy(list);
  // Resetting the handle makes the dropdown count as closed at once, so Show can build a new list.
  list_.Reset();
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

}  // namespace engine
