#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

Rect ParentRect(const Transform* parent) {
  auto* rect = dynamic_cast<const RectTransform*>(parent);
  return rect ? rect->GetRect() : Rect();
}

Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

Vector2 RectTransform::AnchorReference() const {
  const Rect parent = ParentRect(Parent());
  return parent.position() + Vector2::Scale(parent.size(), Lerp(anchorMin, anchorMax, pivot));
}

Vector2 RectTransform::AnchoredPosition() const {
  const Vector3 local = LocalPosition();
  return Vector2(local.x, local.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  const Vector2 at = AnchorReference() + position;
  SetLocalPosition(Vector3(at.x, at.y, LocalPosition().z));
}

Rect RectTransform::GetRect() const {
  const Rect parent = ParentRect(Parent());
  const Vector2 size = Vector2::Scale(parent.size(), anchorMax - anchorMin) + sizeDelta;
  return Rect(-Vector2::Scale(pivot, size), size);
}

}  // namespace engine
