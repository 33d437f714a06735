/*
 * Maps a pointer position to a value between two limits and shows it through the anchors of the
 * fill and the handle. Presses and drags both go through UpdateDrag, which finds the fraction
 * along the slider, and end in Set, which clamps, stores, redraws and then notifies. Reads clamp
 * again, so limits changed after a write still apply.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"

namespace engine {
namespace {

float& Along(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// The rectangle a press is measured in: the handle's parent, else the fill's parent, else the slider.
RectTransform* ClickRect(const Handle<RectTransform>& handle, const Handle<RectTransform>& fill,
                         Transform* own) {
  // An unset rectangle, or one whose parent is not a RectTransform, falls through to the next
  // choice.
  for (const Handle<RectTransform>* h : {&handle, &fill})
    if (*h)
      if (auto* parent = dynamic_cast<RectTransform*>((*h)->Parent())) return parent;
  return dynamic_cast<RectTransform*>(own);
}

}  // namespace

float Slider::Clamp(float value) const {
  // Ordering the limits first allows minValue to be the larger one.
  float v = Math::Clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::Value() const {
  return Clamp(value_);
}

void Slider::Set(float value, bool notify) {
  const float v = Clamp(value);
  if (v == value_) {
    // An unchanged value can still need new anchors: 5 stands at 0.5 between 0 and 10, but at 0.25
    // between 0 and 20.
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float value) {
  Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
  Set(value, false);
}

float Slider::NormalizedValue() const {
  // Equal limits leave no span to divide by.
  if (Math::Approximately(minValue, maxValue)) return 0.0f;
  return Math::InverseLerp(minValue, maxValue, Value());
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(Math::Lerp(minValue, maxValue, normalized));
}

void Slider::UpdateVisuals() {
  const int axis = Axis();
  const float n = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    Vector2 min = fill->anchorMin, max = fill->anchorMax;
    // At 0.25 the fill covers 0 to 0.25; reversed, it covers 0.75 to 1 and the handle stands at
    // 0.75.
    Along(min, axis) = Reversed() ? 1.0f - n : 0.0f;
    Along(max, axis) = Reversed() ? 1.0f : n;
    fill->SetAnchors(min, max);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vector2 min = handle->anchorMin, max = handle->anchorMax;
    Along(min, axis) = Along(max, axis) = Reversed() ? 1.0f - n : n;
    handle->SetAnchors(min, max);
  }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
  RectTransform* area = ClickRect(handleRect, fillRect, GetTransform());
  if (!area) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, eventData.position,
                                                                eventData.pressEventCamera(), local))
    return;
  const Rect r = area->GetRect();
  const int axis = Axis();
  const float length = axis == 0 ? r.width : r.height;
  if (length <= 0.0f) return;
  // With r.x at -100 and a width of 200, a local x of 50 gives 150 / 200 = 0.75.
  float n = ((axis == 0 ? local.x - r.x : local.y - r.y)) / length;
  n = Math::Clamp01(n);
  SetNormalizedValue(Reversed() ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  // The base records the press and selects the control; the value then moves to the pointer
  // without waiting for a drag.
  Selectable::OnPointerDown(eventData);
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  UpdateDrag(eventData);
}

}  // namespace engine
