#pragma once
// Toggles: an on/off control. A click flips it; the check-mark graphic is enabled exactly while it is on;
// onValueChanged hears every change made through SetIsOn (the template's m_IsOn is the starting state).

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
  ZR5_TYPE(Toggle, Selectable, "Engine.UI.Toggle")

 public:
  static void Describe(TypeBuilder<Toggle>& t) {
    t.Field("m_IsOn", &Toggle::isOn_)
        .Field("graphic", &Toggle::graphic)
        .Property("isOn", &Toggle::IsOn, &Toggle::SetIsOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .Event("onValueChanged", &Toggle::onValueChanged);
  }

  // Shown while on; none by default.
  Handle<Graphic> graphic;
  Event<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // A change raises onValueChanged with the new value.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  // A left click on an interactable toggle flips it.
  void OnPointerClick(PointerEventData& eventData) override;

 protected:
  void OnEnable() override { ShowGraphic(); }

 private:
  void ShowGraphic();
  bool isOn_ = false;
};

}  // namespace engine
