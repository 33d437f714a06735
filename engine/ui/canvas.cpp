/*
 * Places a root screen-space canvas over the screen or its camera's view and drives the layout
 * below it. PixelSize, IsOverlay and UpdateRootRect follow the camera that EventCamera picks. A
 * late update places the rectangle first, then collects changes, then rebuilds what is marked, so
 * layout works from this frame's size. Being root is worked out from the parents on each query,
 * not stored.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_update.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_watch.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
  const SceneObject* owner = GetSceneObject();
  for (const SceneObject* o = owner ? owner->ParentObject() : nullptr; o; o = o->ParentObject())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::RootCanvas() {
  Canvas* root = this;
  // Goes on past the first match, so the last one kept is the outermost.
  for (SceneObject* o = GetSceneObject()->ParentObject(); o; o = o->ParentObject())
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

int Canvas::EffectiveSortingOrder() const {
  if (overrideSorting || IsRootCanvas()) return sortingOrder;
  return const_cast<Canvas*>(this)->RootCanvas()->sortingOrder;
}

Camera* Canvas::EventCamera() const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  Camera* camera = worldCamera.As<Camera>().Get();
  // Only world space falls back to the main camera; a camera canvas without one yields null, and
  // so counts as an overlay sized by the screen.
  if (renderMode == RenderMode::WorldSpace) return camera ? camera : Camera::Main();
  return camera;
}

bool Canvas::IsOverlay() const {
  return EventCamera() == nullptr && renderMode != RenderMode::WorldSpace;
}

Vector2 Canvas::PixelSize() const {
  if (renderMode == RenderMode::ScreenSpaceCamera)
    if (Camera* camera = EventCamera())
      return Vector2(static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight()));
  return Vector2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}

void Canvas::UpdateRootRect() {
  if (renderMode == RenderMode::WorldSpace || !IsRootCanvas()) return;
  RectTransform* rect = RectTransform::From(GetTransform());
  if (!rect) return;
  const float scale = scaleFactor > 0.0f ? scaleFactor : 1.0f;
  const Vector2 pixels = PixelSize();
  rect->anchorMin = rect->anchorMax = Vector2(0.5f, 0.5f);
  rect->pivot = Vector2(0.5f, 0.5f);
  rect->sizeDelta = pixels / scale;
  // World units per canvas unit, and where the canvas stands.
  float unit = scale;
  Vector3 position(pixels.x * 0.5f, pixels.y * 0.5f, 0.0f);
  Quaternion rotation = Quaternion::Identity;
  if (Camera* camera = EventCamera()) {
    const float height = camera->orthographic
                             ? camera->orthographicSize * 2.0f
                             : 2.0f * planeDistance * std::tan(camera->fieldOfView * 0.5f * Math::Deg2Rad);
    // With orthographicSize 5, 1000 pixels of height and scale 2, the view is 10 units high and
    // unit is 0.02; the rectangle is 500 canvas units high, and 500 * 0.02 fills the 10.
    unit = pixels.y > 0.0f ? height / pixels.y * scale : scale;
    Transform* eye = camera->GetTransform();
    position = eye->Position() + eye->Forward() * planeDistance;
    rotation = eye->Rotation();
  }
  rect->SetPositionAndRotation(position, rotation);
  const Transform* parent = rect->Parent();
  const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One;
  // Divides the parent's scale out so that the world scale comes to `unit`: 2 under a parent
  // scaled 4 gives 0.5 locally. An axis the parent scales to zero keeps the undivided value.
  auto over = [](float a, float b) { return b != 0.0f ? a / b : a; };
  rect->SetLocalScale(
      Vector3(over(unit, parentScale.x), over(unit, parentScale.y), over(unit, parentScale.z)));
}

Canvas* Canvas::Of(const SceneObject* object) {
  // A disabled canvas is passed over and the search goes on above it.
  for (const SceneObject* o = object; o; o = o->ParentObject())
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsEnabled()) return c;
  return nullptr;
}

void Canvas::OnEnable() {
  UpdateRootRect();
  // What changed while it was off was not laid out.
  layoutAll_ = true;
  CanvasUpdateRegistry::Install();
}

void Canvas::OnLateUpdate() {
  if (!IsRootCanvas()) return;
  UpdateRootRect();
  UiWatch::Collect();
  RectTransform* rect = RectTransform::From(GetTransform());
  if (!rect) return;
  // Reached only with a rectangle, so until there is one the full layout stays pending.
  if (layoutAll_) {
    layoutAll_ = false;
    LayoutRebuilder::MarkLayoutForRebuild(rect);
  }
  LayoutRebuilder::RebuildMarked(rect);
}

}  // namespace engine
