/*
 * Moves a content rectangle behind a view by dragging, gliding, springing back and scrollbars. The
 * work rests on two boxes in the view's local space, viewBounds_ and contentBounds_: UpdateBounds
 * must have refreshed them before CalculateOffset or NormalizedPosition is asked. The drag
 * handlers place the content directly, while OnLateUpdate measures the drag's speed and, once the
 * drag is over, carries the motion on. It then updates the scrollbars and reports a change; the
 * scrollbars' own changes come back through SetNormalizedPosition.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/ui/scrollbar.h"

namespace engine {
namespace {

// Writes need this overload; the one by value below serves constants and temporaries such as a
// box's size().
float& Along(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Along(const Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// How far an overstretched content follows the pointer: less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
  // Guards the division below. The result approaches the view's size but does not reach it: in a
  // view of 100, a pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
  if (viewSize == 0.0f) return 0.0f;
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         Math::Sign(overStretching);
}

}  // namespace

// Falls back to the element's own rectangle, and is null when that is a plain transform, so
// callers check it.
RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return dynamic_cast<RectTransform*>(GetTransform());
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = ViewRect();
  if (!view) return;
  const Rect r = view->GetRect();
  viewBounds_ = {r.position(), r.position() + r.size()};
  RectTransform* c = content.Get();
  if (!c) {
    contentBounds_ = {};
    return;
  }
  // Brings the corners into the view's space. All four are needed, since a rotated content can
  // have its extremes at any of them.
  const Matrix4x4 toView = view->WorldToLocalMatrix() * c->LocalToWorldMatrix();
  const Rect cr = c->GetRect();
  Vector2 min(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  Vector2 max(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
  for (const Vector2 corner :
       {cr.position(), Vector2(cr.xMax(), cr.y), Vector2(cr.x, cr.yMax()), Vector2(cr.xMax(), cr.yMax())}) {
    const Vector3 p = toView.MultiplyPoint3x4(Vector3(corner.x, corner.y, 0.0f));
    min = Vector2::Min(min, Vector2(p.x, p.y));
    max = Vector2::Max(max, Vector2(p.x, p.y));
  }
  contentBounds_ = {min, max};
  // A content smaller than the view stands where its pivot puts it within the view.
  const Vector2 excess = viewBounds_.size() - contentBounds_.size();
  // The box, not the content, is widened to the view's size. In a view from 0 to 100, a content
  // from 40 to 100 with pivot 1 gets the box 0 to 100, so it counts as in place at the top.
  for (int axis = 0; axis < 2; ++axis) {
    if (Along(excess, axis) <= 0.0f) continue;
    const float pivot = axis == 0 ? c->pivot.x : c->pivot.y;
    Along(contentBounds_.min, axis) -= Along(excess, axis) * pivot;
    Along(contentBounds_.max, axis) += Along(excess, axis) * (1.0f - pivot);
  }
}

// Returns the correction to add after a move by `delta` so that no gap shows at an edge. With a
// view from 0 to 100 and a content from -100 to 100, a move of 120 puts the minimum at 20 and
// gives -20.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal : vertical)) continue;
    const float min = Along(contentBounds_.min, axis) + Along(delta, axis);
    const float max = Along(contentBounds_.max, axis) + Along(delta, axis);
    const float viewMin = Along(viewBounds_.min, axis), viewMax = Along(viewBounds_.max, axis);
    if (min > viewMin)
      Along(offset, axis) = viewMin - min;
    else if (max < viewMax)
      Along(offset, axis) = viewMax - max;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  const Vector2 current = c->AnchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  // The boxes follow the move at once, so later steps of the same frame read the new place.
  if (position != current) {
    c->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

Vector2 ScrollRect::NormalizedPosition() const {
  Vector2 n;
  for (int axis = 0; axis < 2; ++axis) {
    const float contentSize = Along(contentBounds_.size(), axis);
    const float viewSize = Along(viewBounds_.size(), axis);
    const float contentMin = Along(contentBounds_.min, axis), viewMin = Along(viewBounds_.min, axis);
    // Nothing to scroll here, and the division below would be by zero or nearly so. Otherwise a
    // content from -50 to 150 in a view from 0 to 100 gives 50 / 100 = 0.5; an overstretched one
    // falls outside 0 to 1.
    if (contentSize <= viewSize || Math::Approximately(contentSize, viewSize))
      Along(n, axis) = viewMin > contentMin ? 1.0f : 0.0f;
    else
      Along(n, axis) = (viewMin - contentMin) / (contentSize - viewSize);
  }
  return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SetNormalizedPosition(position.x, 0);
  SetNormalizedPosition(position.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content.Get();
  if (!c) return;
  UpdateBounds();
  const float hidden = Along(contentBounds_.size(), axis) - Along(viewBounds_.size(), axis);
  // With a view starting at 0 and 100 hidden, a value of 0.25 wants the content's minimum at -25;
  // if it is at -50 now, the anchored position grows by 25.
  const float contentBoundsMinPosition = Along(viewBounds_.min, axis) - value * hidden;
  const float newAnchored =
      Along(c->AnchoredPosition(), axis) + contentBoundsMinPosition - Along(contentBounds_.min, axis);
  Vector2 anchored = c->AnchoredPosition();
  if (std::fabs(Along(anchored, axis) - newAnchored) > 0.01f) {
    Along(anchored, axis) = newAnchored;
    c->SetAnchoredPosition(anchored);
    // A position set from outside ends any glide, on both axes.
    velocity_ = Vector2::Zero;
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button == PointerEventData::InputButton::Left) velocity_ = Vector2::Zero;
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  RectTransform* view = ViewRect();
  if (eventData.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !view || !content)
    return;
  UpdateBounds();
  // Stays zero if the view's plane cannot be met.
  pointerStartLocalCursor_ = Vector2::Zero;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(
      *view, eventData.position, eventData.pressEventCamera(), pointerStartLocalCursor_);
  contentStartPosition_ = content->AnchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  RectTransform* view = ViewRect();
  if (!dragging_ || eventData.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() ||
      !view || !content)
    return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position,
                                                                eventData.pressEventCamera(), local))
    return;
  UpdateBounds();
  // Measured from the drag's start rather than from the last event, so rounding and edge
  // corrections do not add up.
  Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
  const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
  position += offset;
  // The offset has just brought the content back to the edge; this gives part of the overstretch
  // back. For an offset of -20 in a view of 100 the content ends about 9.9 past the edge.
  if (movementType == MovementType::Elastic) {
    for (int axis = 0; axis < 2; ++axis)
      if (Along(offset, axis) != 0.0f)
        Along(position, axis) -= RubberDelta(Along(offset, axis), Along(viewBounds_.size(), axis));
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  // The velocity is kept, and OnLateUpdate glides on with it.
  if (eventData.button == PointerEventData::InputButton::Left) dragging_ = false;
}

void ScrollRect::OnEnable() {
  WireScrollbars();
  // The next late update then only records a starting state, without raising onValueChanged.
  hasPrev_ = false;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = Vector2::Zero;
  if (Scrollbar* h = wiredHorizontal_.Get()) h->onValueChanged.Remove(horizontalToken_);
  if (Scrollbar* v = wiredVertical_.Get()) v->onValueChanged.Remove(verticalToken_);
  // Forgotten so that WireScrollbars adds the listeners again on the next enable.
  wiredHorizontal_.Reset();
  wiredVertical_.Reset();
}

void ScrollRect::WireScrollbars() {
  // The listeners hold a handle instead of `this`, as a scrollbar may outlive this element.
  Handle<ScrollRect> self(this);
  if (Scrollbar* h = horizontalScrollbar.Get(); h && wiredHorizontal_.Get() != h) {
    wiredHorizontal_ = h;
    horizontalToken_ = h->onValueChanged.Add([self](float v) {
      if (ScrollRect* s = self.Get()) s->SetNormalizedPosition(v, 0);
    });
  }
  if (Scrollbar* v = verticalScrollbar.Get(); v && wiredVertical_.Get() != v) {
    wiredVertical_ = v;
    verticalToken_ = v->onValueChanged.Add([self](float value) {
      if (ScrollRect* s = self.Get()) s->SetNormalizedPosition(value, 1);
    });
  }
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
  const Vector2 n = NormalizedPosition();
  const Scrollbar* bars[2] = {horizontalScrollbar.Get(), verticalScrollbar.Get()};
  for (int axis = 0; axis < 2; ++axis) {
    Scrollbar* bar = const_cast<Scrollbar*>(bars[axis]);
    if (!bar) continue;
    const float contentSize = Along(contentBounds_.size(), axis);
    // A view of 100 on a content of 400 gives 0.25; overstretched by 20, the handle shrinks to
    // 0.2.
    const float size =
        contentSize > 0.0f
            ? Math::Clamp01((Along(viewBounds_.size(), axis) - std::fabs(Along(offset, axis))) / contentSize)
            : 1.0f;
    bar->SetSize(size);
    // A notification would come back through the listener into SetNormalizedPosition, which can
    // stop a glide.
    bar->SetValueWithoutNotify(Along(n, axis));
  }
}

void ScrollRect::OnLateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  WireScrollbars();
  UpdateBounds();
  // Unscaled, so scrolling goes on while the game's time is paused.
  const float dt = Time::UnscaledDeltaTime();
  const Vector2 offset = CalculateOffset(Vector2::Zero);
  if (!dragging_ && (offset != Vector2::Zero || velocity_ != Vector2::Zero)) {
    Vector2 position = c->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && Along(offset, axis) != 0.0f) {
        float speed = Along(velocity_, axis);
        const float current = Along(c->AnchoredPosition(), axis);
        // The velocity is handed in and taken back, so a glide past the edge runs smoothly into
        // the spring.
        Along(position, axis) = Math::SmoothDamp(current, current + Along(offset, axis), speed, elasticity,
                                                 std::numeric_limits<float>::infinity(), dt);
        if (std::fabs(speed) < 1.0f) speed = 0.0f;
        Along(velocity_, axis) = speed;
      } else if (inertia) {
        // The rate is the share of speed kept per second, whatever the frame rate: at 0.25, a
        // speed of 1000 is 500 after half a second.
        Along(velocity_, axis) *= std::pow(decelerationRate, dt);
        if (std::fabs(Along(velocity_, axis)) < 1.0f) Along(velocity_, axis) = 0.0f;
        Along(position, axis) += Along(velocity_, axis) * dt;
      } else {
        Along(velocity_, axis) = 0.0f;
      }
    }
    if (movementType == MovementType::Clamped) {
      const Vector2 clamp = CalculateOffset(position - c->AnchoredPosition());
      position += clamp;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0.0f) {
    // Blended in rather than taken over, so one uneven frame does not set the glide's speed; a
    // frame of 0.02 s moves it a fifth of the way.
    const Vector2 newVelocity = (c->AnchoredPosition() - prevPosition_) / dt;
    velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10.0f);
  }
  const bool moved = !hasPrev_ || c->AnchoredPosition() != prevPosition_ ||
                     viewBounds_.min != prevViewBounds_.min || viewBounds_.max != prevViewBounds_.max ||
                     contentBounds_.min != prevContentBounds_.min ||
                     contentBounds_.max != prevContentBounds_.max;
  UpdateScrollbars(offset);
  if (moved) {
    if (hasPrev_) onValueChanged.Invoke(NormalizedPosition());
    // Recorded after the event, so a listener's own SetNormalizedPosition is not reported again
    // next frame.
    prevPosition_ = c->AnchoredPosition();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
  }
}

}  // namespace engine
