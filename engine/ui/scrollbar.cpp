/*
 * Turns a drag along the track into a value from 0 to 1 and places the handle through its anchors.
 * The value is stored as given and clamped and snapped when read, so changes are judged on what
 * readers see. OnBeginDrag must come before OnDrag, because it records where the handle was
 * gripped.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/math/math.h"

namespace engine {
namespace {
float& Along(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
}  // namespace

float Scrollbar::Value() const {
  float v = Math::Clamp01(value_);
  // With 5 steps, 0.3 becomes round(1.2) / 4 = 0.25; a single step would divide by zero.
  if (numberOfSteps > 1)
    v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  return v;
}

void Scrollbar::Set(float value, bool notify) {
  const float before = Value();
  value_ = value;
  const float after = Value();
  UpdateVisuals();
  // The handle has already moved when listeners run, and a write that snaps to the same step
  // raises nothing.
  if (notify && after != before) onValueChanged.Invoke(after);
}

void Scrollbar::SetValue(float value) {
  Set(value, true);
}
void Scrollbar::SetValueWithoutNotify(float value) {
  Set(value, false);
}

void Scrollbar::SetSize(float size) {
  size_ = Math::Clamp01(size);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.Get();
  if (!handle) return;
  const int axis = Axis();
  // The handle travels over the part of the track it leaves free: size 0.2 at value 0.25 spans
  // anchors 0.2 to 0.4, or 0.6 to 0.8 reversed.
  const float movement = Value() * (1.0f - size_);
  Vector2 min = handle->anchorMin, max = handle->anchorMax;
  Along(min, axis) = Reversed() ? 1.0f - movement - size_ : movement;
  Along(max, axis) = Reversed() ? 1.0f - movement : movement + size_;
  handle->SetAnchors(min, max);
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
  offset_ = Vector2::Zero;
  RectTransform* handle = handleRect.Get();
  if (!handle || eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  Vector2 local;
  if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, eventData.pressPosition,
                                                               eventData.pressEventCamera(), local))
    offset_ = local - handle->GetRect().center();
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(const PointerEventData& eventData) {
  RectTransform* handle = handleRect.Get();
  auto* track = handle ? dynamic_cast<RectTransform*>(handle->Parent()) : nullptr;
  if (!track) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, eventData.position,
                                                                eventData.pressEventCamera(), local))
    return;
  const Rect r = track->GetRect();
  const int axis = Axis();
  const float trackLength = axis == 0 ? r.width : r.height;
  const float handleLength = trackLength * size_;
  const float free = trackLength - handleLength;
  if (free <= 0.0f) return;
  const Vector2 centre = local - offset_;
  // On a track of 100 with a handle of 20, a centre 50 from the edge gives 40 / 80 = 0.5.
  const float start = (axis == 0 ? centre.x - r.x : centre.y - r.y) - handleLength * 0.5f;
  const float n = Math::Clamp01(start / free);
  SetValue(Reversed() ? 1.0f - n : n);
}

}  // namespace engine
