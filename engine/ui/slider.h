#pragma once
// Sliders: a value between a minimum and a maximum, set by pressing or dragging along the slider. The fill
// rectangle grows from the start edge to the value and the handle stands at it (through their anchors).

#include "engine/core/event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  ZR5_TYPE(Slider, Selectable, "Engine.UI.Slider")

 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  static void Describe(TypeBuilder<Slider>& t) {
    t.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("m_Value", &Slider::value_)
        .Property("value", &Slider::Value, &Slider::SetValue)
        .Property("normalizedValue", &Slider::NormalizedValue, &Slider::SetNormalizedValue)
        .Event("onValueChanged", &Slider::onValueChanged);
  }

  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  // Default LeftToRight.
  Direction direction = Direction::LeftToRight;
  // Defaults 0 and 1.
  float minValue = 0.0f;
  float maxValue = 1.0f;
  // Values round to whole numbers (default false).
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float Value() const;
  // Clamped (and rounded with wholeNumbers); a change raises onValueChanged.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float NormalizedValue() const;
  void SetNormalizedValue(float normalized);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }

 protected:
  void OnEnable() override { UpdateVisuals(); }

 private:
  float Clamp(float value) const;
  void Set(float value, bool notify);
  void UpdateDrag(const PointerEventData& eventData);
  void UpdateVisuals();
  int Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  }
  bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

  float value_ = 0.0f;
};

}  // namespace engine
