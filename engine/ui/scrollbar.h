#pragma once
// Scrollbars: a handle of `size` (a fraction of the track) that stands at `value` (0 at the start edge, 1 at
// the end) and is dragged along its track, the handle rectangle's parent.

#include "engine/core/event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
  ZR5_TYPE(Scrollbar, Selectable, "Engine.UI.Scrollbar")

 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  static void Describe(TypeBuilder<Scrollbar>& t) {
    t.Field("handleRect", &Scrollbar::handleRect)
        .Field("direction", &Scrollbar::direction)
        .Field("m_Value", &Scrollbar::value_)
        .Field("m_Size", &Scrollbar::size_)
        .Field("numberOfSteps", &Scrollbar::numberOfSteps)
        .Property("value", &Scrollbar::Value, &Scrollbar::SetValue)
        .Property("size", &Scrollbar::Size, &Scrollbar::SetSize)
        .Event("onValueChanged", &Scrollbar::onValueChanged);
  }

  Handle<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  // Values snap to this many evenly spaced steps; 0 or 1 (the default 0) means no steps.
  int numberOfSteps = 0;
  Event<float> onValueChanged;

  // 0 to 1.
  float Value() const;
  // A change raises onValueChanged.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float Size() const { return size_; }
  void SetSize(float size);

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }

 protected:
  void OnEnable() override { UpdateVisuals(); }

 private:
  void Set(float value, bool notify);
  void UpdateDrag(const PointerEventData& eventData);
  void UpdateVisuals();
  int Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  }
  bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

  float value_ = 0.0f;
  float size_ = 0.2f;
  Vector2 offset_;  // where on the handle the drag took it
};

}  // namespace engine
