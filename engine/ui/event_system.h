#pragma once
// The event system: turns this frame's input (engine/input, taken at the start of the frame) into UI
// events. Each frame, in its update, it sends update-selected to the selected object, then follows every
// touch (or the mouse, once one has been fed, when no finger is down) through press, move, drag and
// release:
//
// - press: deselect when the press leaves the selection; exit/enter along the hierarchy; pointer down on
//   the nearest object that takes it (or can be clicked); the click count grows when the same object is
//   pressed again within 0.3 s of unscaled time; potential-drag on the nearest drag handler.
// - move: exit/enter; a drag starts once the pointer moves pixelDragThreshold pixels from the press,
//   sending pointer up to the pressed object when it is not the dragged one (no click follows); drag while
//   dragging.
// - release: pointer up on the pressed object; a click when the release is over the pressed object and
//   no drag intervened; drop on the object under the pointer and end-drag after a drag; a touch then exits
//   everything it entered.
//
// Handlers receive the events as ExecuteEvents delivers them: on every active, enabled component of the
// object. Ray casts sort by their canvas's sorting order, then by drawing depth, then by the order the ray
// casters found them. The first enabled event system is the current one; others stay idle.

#include <map>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_data.h"

namespace engine {

class EventSystem : public Component {
  ZR5_TYPE(EventSystem, Component, "Engine.UI.EventSystem")

 public:
  static void Describe(TypeBuilder<EventSystem>& t) {
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject)
        .Property("currentSelectedGameObject", [](const EventSystem& e) { return e.selected_; });
  }

  // The current event system, or none.
  static EventSystem* current();

  // Pixels a pointer moves from its press before a drag begins (default 10).
  int pixelDragThreshold = 10;
  // Selected when the system starts; none by default.
  Handle<SceneObject> firstSelectedGameObject;
  // Presses within this many unscaled seconds on the same object count as one run of clicks.
  static constexpr float kDoubleClickInterval = 0.3f;

  SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
  // Deselects the previous object (deselect), then selects `selected` (select); none only deselects. A
  // call made from a select or deselect handler is ignored.
  void SetSelectedGameObject(SceneObject* selected);
  void SetSelectedGameObject(SceneObject* selected, BaseEventData& eventData);

  // Every UI element under the pointer, topmost first.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
  // Whether the pointer (a finger id, or -1 for the mouse) is over a UI element this frame.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The pointer's data while it is tracked (a touch from press to release, the mouse once seen), or none.
  PointerEventData* GetPointerData(int pointerId) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void ProcessTouches();
  void ProcessMouse();
  void Raycast(PointerEventData& data);
  void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnterTarget);
  void DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data);

  Handle<SceneObject> selected_;
  bool selecting_ = false;
  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
};

}  // namespace engine
