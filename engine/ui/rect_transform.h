#pragma once
// Rectangle transforms: the transform of a UI element, placed in its parent's rectangle by anchors, a pivot,
// an anchored position and a size delta. Adding one to a scene object replaces its plain transform.
//
// The local position stays the transform's own state: the anchored position is read from it and written to
// it, so moving the element either way keeps both consistent. A later change of the parent's rectangle or of
// the anchors keeps the local position; only layout groups and size fitters lay elements out again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_watch.h"

namespace engine {

class Camera;
class Canvas;
class ILayoutController;
class ILayoutElement;
class LayoutElement;
class MeshGraphic;

class RectTransform : public Transform, public WatchedSettings {
  ZR5_TYPE(RectTransform, Transform, "Engine.UI.RectTransform")

 public:
  // Templates set the fields in this order, so the anchored position is applied after what it depends on.
  static void Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition);
  }

  // Anchors in fractions of the parent's rectangle (default: both at its centre).
  Tracked<Vector2> anchorMin{this, {0.5f, 0.5f}};
  Tracked<Vector2> anchorMax{this, {0.5f, 0.5f}};
  // The pivot in fractions of this rectangle (default: its centre).
  Tracked<Vector2> pivot{this, {0.5f, 0.5f}};
  // This rectangle's size minus the anchors' span of the parent's (default 100 x 100).
  Tracked<Vector2> sizeDelta{this, {100.0f, 100.0f}};

  RectTransform();
  ~RectTransform() override;

  // The transform as a rectangle, or none (a plain transform).
  static RectTransform* From(Transform* t) {
    return t && t->GetType().IsA(StaticType()) ? static_cast<RectTransform*>(t) : nullptr;
  }
  static const RectTransform* From(const Transform* t) {
    return t && t->GetType().IsA(StaticType()) ? static_cast<const RectTransform*>(t) : nullptr;
  }

  // What its object's components are to the layout, found again only when a component comes or goes.
  // Whether each is enabled is asked where it is used.
  struct LayoutRoles {
    std::uint64_t componentsVersion = UINT64_MAX;
    std::vector<std::pair<Component*, ILayoutElement*>> elements;
    // Self controllers (size fitters) and the others (layout groups), each in component order.
    std::vector<std::pair<Component*, ILayoutController*>> selfControllers;
    std::vector<std::pair<Component*, ILayoutController*>> groupControllers;
    std::vector<LayoutElement*> layoutElements;
    std::vector<MeshGraphic*> graphics;
    Canvas* canvas = nullptr;
  };
  const LayoutRoles& Roles() const;

  // A written field marks its layout changed.
  void CheckSettings() override;

  // The pivot's position relative to the anchor reference point, the point between the anchors that the
  // pivot names. Without a rectangle parent the reference point is the parent's origin.
  Vector2 AnchoredPosition() const;
  // Moves the element so its anchored position becomes `position`; z of the local position stays.
  void SetAnchoredPosition(Vector2 position);
  // The anchored position with the local position's z.
  Vector3 AnchoredPosition3D() const;
  void SetAnchoredPosition3D(Vector3 position);

  // The rectangle in local coordinates: the pivot is at the origin, the size is the anchors' span of the
  // parent's rectangle plus sizeDelta (a parent without a rectangle spans nothing).
  Rect GetRect() const;

  // Sets both anchors and moves the element so that its anchored position stays what it was (writing the
  // anchor fields directly keeps the local position instead).
  void SetAnchors(Vector2 min, Vector2 max);
  // Makes the rectangle `size` long along `axis` (0 horizontal, 1 vertical) with the anchors as they are:
  // the size delta takes what the anchors' span does not give. The pivot stays where it is.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // The rectangle's corners in world space: bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> GetWorldCorners() const;

 private:
  friend class UiWatch;
  friend class LayoutRebuilder;
  Vector2 AnchorReference() const;

  // Marks its layout changed.
  void OnHierarchyChanged() override;

  // The fields as the frame's look saw them last (ui_watch.h). Compared exactly, unlike the vectors' own
  // comparison: a drift by small steps is a change too.
  struct Seen {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta;
  };
  bool SeenChanged() const {
    auto same = [](Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; };
    return !same(anchorMin, seen_.anchorMin) || !same(anchorMax, seen_.anchorMax) ||
           !same(pivot, seen_.pivot) || !same(sizeDelta, seen_.sizeDelta);
  }
  void TakeSeen() { seen_ = {anchorMin, anchorMax, pivot, sizeDelta}; }
  Seen seen_;
  // Its object's activation in the hierarchy, as of the last change of the hierarchy.
  bool active_ = false;
  std::size_t watchIndex_ = 0;
  // Listed for a layout, for a look at its graphics' sizes.
  bool layoutMarked_ = false;
  bool sizeMarked_ = false;
  mutable LayoutRoles roles_;
};

// Screen points and rectangles. `camera` is the camera the rectangle's canvas is drawn with, none for an
// overlay canvas (whose world units are screen pixels).
class RectTransformUtility {
 public:
  RectTransformUtility() = delete;
  // The point of the rectangle's plane under the screen point, in the rectangle's local coordinates;
  // false when the plane is seen edge-on (or from behind, for a camera).
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* camera, Vector2& localPoint);
  // The same point in world coordinates, with its distance along the ray.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* camera, Vector3& worldPoint, float& distance);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                           const Camera* camera);
  // The screen point of a world position.
  static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
};

}  // namespace engine
