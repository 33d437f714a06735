#pragma once
// Sliders: a value between a minimum and a maximum; onValueChanged hears every change made through
// SetValue.

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class Slider : public Component {
  ZR5_TYPE(Slider, Component, "Engine.UI.Slider")

 public:
  static void Describe(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("m_Value", &Slider::value_)
        .Property("value", &Slider::Value, &Slider::SetValue);
  }

  // Defaults 0 and 1.
  float minValue = 0.0f;
  float maxValue = 1.0f;
  // Values round to whole numbers (default false).
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float Value() const { return Clamp(value_); }
  // Clamped (and rounded with wholeNumbers); a change raises onValueChanged.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }

 private:
  float Clamp(float value) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = std::clamp(value, lo, hi);
    return wholeNumbers ? std::round(value) : value;
  }
  void Set(float value, bool notify) {
    const float next = Clamp(value);
    if (next == value_) return;
    value_ = next;
    if (notify) onValueChanged.Invoke(next);
  }

  float value_ = 0.0f;
};

}  // namespace engine
