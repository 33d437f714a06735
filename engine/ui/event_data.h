#pragma once
// The data UI handlers receive with a pointer event: the pointer and the objects it is over and pressed.
// The pointer dispatch that fills it in is not built yet; the listeners take it from whoever raises the
// event.

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"

namespace engine {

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
  // How many presses came in a row on the same object (2 for a double tap).
  int clickCount = 0;
  bool dragging = false;

  Handle<SceneObject> pointerEnter;  // the object the pointer is over
  Handle<SceneObject> pointerPress;  // the object that received the press
  Handle<SceneObject> pointerDrag;   // the object that is dragged
};

}  // namespace engine
