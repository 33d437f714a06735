/*
 * Works out a UI element's rectangle from its parent's rectangle, its anchors, pivot and size
 * delta, and converts between anchored and local position. Nothing computed is stored: GetRect
 * climbs through the rectangle parents on each call, and the anchored position is derived from the
 * local one through AnchorReference. Writes to the fields are found later by CheckSettings, which
 * compares them with the last seen values and marks the layout. The utility functions at the end
 * meet screen rays with the rectangle's plane.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/ray.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_update.h"
#include "engine/ui/layout.h"
#include "engine/ui/mesh_graphic.h"
#include "engine/ui/ui_watch.h"

namespace engine {
namespace {

Rect ParentRect(const Transform* parent) {
  const RectTransform* rect = RectTransform::From(parent);
  return rect ? rect->GetRect() : Rect();
}

// Each axis has its own fraction, and none is clamped: a pivot outside 0 to 1 names a point beyond
// the anchors.
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

RectTransform::RectTransform() {
  // Marks are taken and dropped by the canvas update, which must run even without graphics.
  CanvasUpdateRegistry::Install();
}

RectTransform::~RectTransform() = default;

void RectTransform::CheckSettings() {
  // An inactive one is laid out when it is activated; a dead one is about to go.
  if (!active_ || !SeenChanged() || !IsAlive()) return;
  // Taken only once the checks above have passed, so a field written while inactive still counts
  // as changed when the element is active again.
  TakeSeen();
  LayoutRebuilder::MarkLayoutForRebuild(this);
  LayoutRebuilder::MarkSizesForCheck(this);
}

void RectTransform::OnHierarchyChanged() {
  const SceneObject* object = GetSceneObject();
  // Kept as a flag so that CheckSettings need not ask the scene object each time.
  active_ = object && object->ActiveInHierarchy();
  LayoutRebuilder::MarkLayoutForRebuild(this);
  LayoutRebuilder::MarkSizesForCheck(this);
}

const RectTransform::LayoutRoles& RectTransform::Roles() const {
  const SceneObject* object = GetSceneObject();
  // Without an object the last lists are returned, empty at first. The lists hold plain pointers,
  // so they are good only as long as the components version stands.
  if (!object || roles_.componentsVersion == object->ComponentsVersion()) return roles_;
  // Once per change of the object's components: the only place their layout roles are cast for.
  roles_ = LayoutRoles();
  // Set after the reset above, which puts the version back to its "never filled" value.
  roles_.componentsVersion = object->ComponentsVersion();
  for (const auto& c : object->Components()) {
    Component* component = c.get();
    if (auto* element = dynamic_cast<ILayoutElement*>(component))
      roles_.elements.emplace_back(component, element);
    // A self controller is a layout controller too, so the inner cast decides which one of the two
    // lists takes it.
    if (auto* controller = dynamic_cast<ILayoutController*>(component))
      (dynamic_cast<ILayoutSelfController*>(controller) ? roles_.selfControllers : roles_.groupControllers)
          .emplace_back(component, controller);
    if (auto* e = dynamic_cast<LayoutElement*>(component)) roles_.layoutElements.push_back(e);
    if (auto* g = dynamic_cast<MeshGraphic*>(component)) roles_.graphics.push_back(g);
    if (auto* canvas = dynamic_cast<Canvas*>(component); canvas && !roles_.canvas) roles_.canvas = canvas;
  }
  return roles_;
}

Vector2 RectTransform::AnchorReference() const {
  const Rect parent = ParentRect(Parent());
  // For a 200 x 100 parent with a centred pivot, anchors (0, 0) and (1, 1) and pivot (0, 1) give
  // (-100, -50) + (0, 100) = (-100, 50), the parent's top left corner.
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

Vector3 RectTransform::AnchoredPosition3D() const {
  const Vector2 at = AnchoredPosition();
  return Vector3(at.x, at.y, LocalPosition().z);
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
  const Vector2 at = AnchorReference() + Vector2(position.x, position.y);
  SetLocalPosition(Vector3(at.x, at.y, position.z));
}

Rect RectTransform::GetRect() const {
  const Rect parent = ParentRect(Parent());
  // With a parent 200 wide, anchors from 0 to 1 and a delta of -20, the width is 180; a pivot of
  // 0.5 then puts the left edge at -90.
  const Vector2 size = Vector2::Scale(parent.size(), anchorMax - anchorMin) + sizeDelta;
  return Rect(-Vector2::Scale(pivot, size), size);
}

}  // namespace engine

namespace engine {

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  // Read before the anchors change, since the reference point it is measured from moves with them.
  const Vector2 anchored = AnchoredPosition();
  anchorMin = min;
  anchorMax = max;
  SetAnchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Rect parent = ParentRect(Parent());
  const float span =
      axis == 0 ? parent.width * (anchorMax.x - anchorMin.x) : parent.height * (anchorMax.y - anchorMin.y);
  const Vector2 anchored = AnchoredPosition();
  // Starts from the present delta so that the other axis keeps its size. For a span of 100 and a
  // wanted size of 80 the delta becomes -20.
  Vector2 delta = sizeDelta;
  (axis == 0 ? delta.x : delta.y) = size - span;
  sizeDelta = delta;
  SetAnchoredPosition(anchored);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = GetRect();
  return {
      TransformPoint(Vector3(r.xMin(), r.yMin(), 0.0f)), TransformPoint(Vector3(r.xMin(), r.yMax(), 0.0f)),
      TransformPoint(Vector3(r.xMax(), r.yMax(), 0.0f)), TransformPoint(Vector3(r.xMax(), r.yMin(), 0.0f))};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint,
                                                              float& distance) {
  // An overlay canvas's world units are screen pixels: the ray runs straight into the screen.
  const Ray ray = camera ? camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f))
                         : Ray(Vector3(screenPoint.x, screenPoint.y, -100000.0f), Vector3::Forward);
  const Vector3 normal = rect.Forward();
  const float facing = Vector3::Dot(ray.direction, normal);
  if (std::fabs(facing) < 1e-6f) return false;
  distance = Vector3::Dot(rect.Position() - ray.origin, normal) / facing;
  worldPoint = ray.GetPoint(distance);
  // Cleared only after the point has been taken from it. Without a camera the ray's start is just
  // a point far in front, so its distance means nothing to the caller.
  if (!camera) distance = 0.0f;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
  Vector3 world;
  float distance = 0.0f;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world, distance)) return false;
  const Vector3 local = rect.InverseTransformPoint(world);
  localPoint = Vector2(local.x, local.y);
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
  Vector2 local;
  // Tested in local space, so the rectangle's rotation and scale are already accounted for.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
         rect.GetRect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint) {
  if (!camera) return Vector2(worldPoint.x, worldPoint.y);
  return Vector2(camera->WorldToScreenPoint(worldPoint));
}

}  // namespace engine
