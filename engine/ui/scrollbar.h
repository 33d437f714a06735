#pragma once
// Scrollbars: a handle standing at `value`, 0 at the start edge and 1 at the end; onValueChanged hears
// every change made through SetValue.

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class Scrollbar : public Component {
  ZR5_TYPE(Scrollbar, Component, "Engine.UI.Scrollbar")

 public:
  static void Describe(TypeBuilder<Scrollbar>& t) {
    t.Field("m_Value", &Scrollbar::value_).Property("value", &Scrollbar::Value, &Scrollbar::SetValue);
  }

  Event<float> onValueChanged;

  float Value() const { return value_; }
  // Clamped to 0 to 1; a change raises onValueChanged.
  void SetValue(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == value_) return;
    value_ = value;
    onValueChanged.Invoke(value);
  }
  void SetValueWithoutNotify(float value) { value_ = std::clamp(value, 0.0f, 1.0f); }

 private:
  float value_ = 0.0f;
};

}  // namespace engine
