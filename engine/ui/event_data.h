#pragma once
// The data the event system hands to UI handlers: the ray-cast result under a pointer and the state of one
// pointer (a touch or the mouse) from press to release.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;
class GraphicRaycaster;

// One UI element under a screen point.
struct RaycastResult {
  Handle<SceneObject> gameObject;
  // The ray caster that found it, and the camera it casts with (none for an overlay canvas).
  Handle<GraphicRaycaster> module;
  Handle<Camera> eventCamera;
  // Along the ray from the camera (0 for an overlay canvas).
  float distance = 0.0f;
  Vector3 worldPosition;
  Vector2 screenPosition;
  // The element's drawing order within its canvas: later-drawn elements have a greater depth.
  int depth = 0;
  // The sorting order of the element's canvas.
  int sortingOrder = 0;
  // The order in which the ray casters found it.
  int index = 0;

  bool IsValid() const { return static_cast<bool>(gameObject); }
  void Clear() { *this = RaycastResult(); }
};

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  // A handler that used the event may mark it; nothing in the dispatch reads the mark.
  void Use() { used = true; }
  bool used = false;
  // The selected object when the event was made.
  Handle<SceneObject> selectedObject;
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  // The finger's id for a touch, -1 for the mouse's left button.
  int pointerId = 0;
  InputButton button = InputButton::Left;
  // Screen pixels from the bottom left; delta is the movement since the previous frame.
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  // Unscaled seconds of the last press that made a click, and how many presses came in a row within the
  // double-click interval on the same object.
  float clickTime = 0.0f;
  int clickCount = 0;
  // A release on the pressed object clicks it while this holds; dragging clears it.
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;

  Handle<SceneObject> pointerEnter;     // the object the pointer is over
  Handle<SceneObject> pointerPress;     // the object that received the press (or can be clicked)
  Handle<SceneObject> rawPointerPress;  // the object under the pointer at the press
  Handle<SceneObject> lastPress;        // the previous press's object, for click counts
  Handle<SceneObject> pointerDrag;      // the object that is dragged
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // The objects the pointer entered, innermost first.
  std::vector<Handle<SceneObject>> hovered;

  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0.0f; }
  // The cameras of the current and the press ray casts (none for overlay canvases).
  Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.Get(); }
  Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.Get(); }
};

}  // namespace engine
