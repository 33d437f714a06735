/*
 * Casts a ray through a screen point, meets it with a rectangle's plane and hands the hit back in
 * world space or, through the inverse transform, in local space. WorldToUIPoint puts a projection
 * in front of that: one camera makes the screen point, the canvas's own camera reads it.
 */
#include "engine/ui/rect_screen_points.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/ray.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace engine {

bool ScreenPointToWorldPointInRectangle(const Transform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& world) {
  const Ray ray = camera ? camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0))
                         : Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3::Forward);
  const Vector3 normal = rect.Rotation() * Vector3::Back;
  const float facing = Vector3::Dot(ray.direction, normal);
  if (std::fabs(facing) < 1e-6f) return false;
  // The normal's sign is in both factors and cancels, so either face can be met. An unrotated
  // overlay rectangle at z = 0 gives -100 / -1 = 100, which puts the hit at z = 0.
  const float distance = Vector3::Dot(rect.Position() - ray.origin, normal) / facing;
  if (distance < 0) return false;
  world = ray.GetPoint(distance);
  return true;
}

bool ScreenPointToLocalPointInRectangle(const Transform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  const Vector3 p = rect.InverseTransformPoint(world);
  local = Vector2(p.x, p.y);
  return true;
}

Vector2 WorldToUIPoint(const Camera* worldCamera, const SceneObject* ui, const Vector3& world) {
  const Canvas* canvas = ui ? ui->GetComponentInParent<Canvas>(true) : nullptr;
  if (!worldCamera || !canvas) return Vector2(0, 0);
  const Vector3 screen = worldCamera->WorldToScreenPoint(world);
  // With no camera on the canvas the cast gives null, which selects the straight ray along z.
  const Camera* canvasCamera = dynamic_cast<const Camera*>(canvas->worldCamera.Get());
  Vector2 local(0, 0);
  if (!ScreenPointToLocalPointInRectangle(*canvas->GetTransform(), Vector2(screen.x, screen.y), canvasCamera,
                                          local))
    return Vector2(0, 0);
  return local;
}

}  // namespace engine
