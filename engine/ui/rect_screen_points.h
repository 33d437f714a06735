#pragma once
// Screen points on a UI rectangle: where the line of sight under a screen point meets a rectangle's plane,
// in world space or in the rectangle's own local space. A camera sees through its projection; without one
// (an overlay canvas) the screen point itself lies in the plane z = 0 seen straight along z.

#include "engine/math/vector.h"

namespace engine {

class Camera;
class SceneObject;
class Transform;

// The world point of `rect`'s plane under `screenPoint`; false when the line of sight runs parallel to the
// plane or meets it behind the camera (`world` is then left as it was).
bool ScreenPointToWorldPointInRectangle(const Transform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& world);
// The same point in `rect`'s local space (x and y); false as above.
bool ScreenPointToLocalPointInRectangle(const Transform& rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& local);
// A world point as a point of the rectangle of the nearest canvas at or above `ui` (inactive ones
// included): projected to the screen by `worldCamera`, then onto the canvas's plane as the canvas's own
// camera sees it (an overlay canvas has none). (0, 0) when `worldCamera` is none, `ui` has no canvas above
// it or the plane cannot be met.
Vector2 WorldToUIPoint(const Camera* worldCamera, const SceneObject* ui, const Vector3& world);

}  // namespace engine
