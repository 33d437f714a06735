#pragma once
// Scroll views: a content rectangle moved inside a viewport by dragging. When the drag ends the content
// goes on with its velocity, slowing by decelerationRate per second (inertia); content dragged beyond the
// viewport's edges springs back over `elasticity` seconds (Elastic) or cannot leave them (Clamped). Every
// late update settles the motion on unscaled time and reports a moved content through onValueChanged with
// the normalised position (0 at the left and bottom edges, 1 at the right and top).

#include "engine/core/event.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Scrollbar;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  ZR5_TYPE(ScrollRect, Component, "Engine.UI.ScrollRect")

 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  static void Describe(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .Property("velocity", &ScrollRect::Velocity, &ScrollRect::SetVelocity)
        .Property("normalizedPosition", &ScrollRect::NormalizedPosition,
                  [](ScrollRect& s, Vector2 p) { s.SetNormalizedPosition(p); })
        .Method("StopMovement", &ScrollRect::StopMovement)
        .Event("onValueChanged", &ScrollRect::onValueChanged);
  }

  Handle<RectTransform> content;
  // None: this object's own rectangle.
  Handle<RectTransform> viewport;
  // Defaults true.
  bool horizontal = true;
  bool vertical = true;
  // Default Elastic.
  MovementType movementType = MovementType::Elastic;
  // Seconds of the spring back (default 0.1).
  float elasticity = 0.1f;
  // Default true.
  bool inertia = true;
  // The part of the velocity left after one second (default 0.135).
  float decelerationRate = 0.135f;
  Handle<Scrollbar> horizontalScrollbar;
  Handle<Scrollbar> verticalScrollbar;
  Event<Vector2> onValueChanged;

  Vector2 Velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vector2::Zero; }
  bool IsDragging() const { return dragging_; }
  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  // One axis (0 horizontal, 1 vertical) of the normalised position.
  void SetNormalizedPosition(float value, int axis);

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
  };
  RectTransform* ViewRect() const;
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void UpdateScrollbars(Vector2 offset);
  void WireScrollbars();

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStartLocalCursor_;
  Vector2 contentStartPosition_;
  Bounds viewBounds_, contentBounds_;
  Vector2 prevPosition_;
  Bounds prevViewBounds_, prevContentBounds_;
  bool hasPrev_ = false;
  Handle<Scrollbar> wiredHorizontal_, wiredVertical_;
  Event<float>::Token horizontalToken_ = 0, verticalToken_ = 0;
};

}  // namespace engine
