#pragma once
// Toggles: an on/off control; onValueChanged hears every change made through SetIsOn.

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class Toggle : public Component {
  ZR5_TYPE(Toggle, Component, "Engine.UI.Toggle")

 public:
  static void Describe(TypeBuilder<Toggle>& t) {
    t.Field("m_IsOn", &Toggle::isOn_)
        .Property("isOn", &Toggle::IsOn, &Toggle::SetIsOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
  }

  Event<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // A change raises onValueChanged with the new value.
  void SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
  }
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

 private:
  bool isOn_ = false;
};

}  // namespace engine
