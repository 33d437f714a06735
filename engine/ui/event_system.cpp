/*
 * Turns touches and the mouse's left button into UI events. Each frame the current system notifies
 * the selected object, then for each pointer updates its stored data, ray casts at its position,
 * and handles press or release, hover and drag in that order. Pointer data outlives a release,
 * which lets the next press be compared with the last one. Handlers may destroy objects while they
 * run, so targets are kept as handles and read again after events.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic_raycaster.h"

namespace engine {
namespace {

// Enabled systems in the order they were enabled. The front one is current and the only one that
// processes input; when it is disabled, the next takes over.
std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// The nearest object at or above `target` that takes part in dragging.
SceneObject* DragTarget(SceneObject* target) {
  // One of the three interfaces is enough, so the begin, move and end events of a drag all go to
  // the same object.
  for (SceneObject* o = target; o; o = o->ParentObject())
    if (ExecuteEvents::CanHandle<IDragHandler>(o) || ExecuteEvents::CanHandle<IBeginDragHandler>(o) ||
        ExecuteEvents::CanHandle<IEndDragHandler>(o))
      return o;
  return nullptr;
}

// The nearest object that is `a` or one of its parents and also `b` or one of b's parents.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
  if (!a || !b) return nullptr;
  for (SceneObject* x = a; x; x = x->ParentObject())
    for (SceneObject* y = b; y; y = y->ParentObject())
      if (x == y) return x;
  // Objects in separate hierarchies share no parent; the hover walks then run up to the top of
  // each.
  return nullptr;
}

void SetPointerPress(PointerEventData& data, SceneObject* value) {
  // Setting the same value again must not touch lastPress: a second clear would replace the
  // remembered object with none and break the double-click count.
  if (data.pointerPress.Get() == value) return;
  data.lastPress = data.pointerPress;
  data.pointerPress = value;
}

bool ShouldStartDrag(const PointerEventData& data, int threshold) {
  if (!data.useDragThreshold) return true;
  const float t = static_cast<float>(threshold);
  // Squared lengths avoid a square root. With a threshold of 10, a move of (6, 8) gives 36 + 64 =
  // 100 and starts the drag.
  return (data.pressPosition - data.position).SqrMagnitude() >= t * t;
}

}  // namespace

EventSystem* EventSystem::current() {
  return Systems().empty() ? nullptr : Systems().front();
}

void EventSystem::OnEnable() {
  Systems().push_back(this);
}

void EventSystem::OnDisable() {
  std::erase(Systems(), this);
  // Whatever the pointers had entered or pressed is left as it is; a later system starts afresh.
  pointers_.clear();
}

void EventSystem::OnStart() {
  if (firstSelectedGameObject) SetSelectedGameObject(firstSelectedGameObject.Get());
}

void EventSystem::SetSelectedGameObject(SceneObject* selected) {
  BaseEventData data;
  SetSelectedGameObject(selected, data);
}

void EventSystem::SetSelectedGameObject(SceneObject* selected, BaseEventData& eventData) {
  // A selection made from inside a select or deselect handler is ignored, so handlers cannot
  // recurse through here.
  if (selecting_) return;
  if (selected_.Get() == selected) return;
  selecting_ = true;
  eventData.selectedObject = selected_;
  ExecuteEvents::Execute(selected_.Get(), eventData, &IDeselectHandler::OnDeselect);
  // Switched between the two events: the old object hears of its deselection while it is still the
  // selected one, and the new one is already selected when its handler runs.
  selected_ = selected;
  eventData.selectedObject = selected_;
  ExecuteEvents::Execute(selected_.Get(), eventData, &ISelectHandler::OnSelect);
  selecting_ = false;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  results.clear();
  // A copy: a ray cast never changes the casters, but a caster may be disabled by the time it is reached.
  const std::vector<GraphicRaycaster*> casters = GraphicRaycaster::Active();
  for (GraphicRaycaster* caster : casters)
    if (caster->IsActiveAndEnabled()) caster->Raycast(eventData, results);
  // The front hit comes first: the higher sorting order wins, then the greater depth, then the
  // lower index. A hit of order 1 and depth 0 thus beats one of order 0 and depth 9.
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.index < b.index;
  });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetPointerData(pointerId);
  return data && data->pointerEnter;
}

PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  // The map keeps ownership; the pointer is valid only until the system is disabled, which clears
  // the map.
  return it == pointers_.end() ? nullptr : it->second.get();
}

void EventSystem::OnUpdate() {
  if (current() != this) return;
  if (SceneObject* selected = selected_.Get()) {
    BaseEventData data;
    data.selectedObject = selected_;
    ExecuteEvents::Execute(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
  }
  // While there are touches the mouse is not read.
  if (Input::TouchCount() > 0)
    ProcessTouches();
  else if (Input::MousePresent())
    ProcessMouse();
}

void EventSystem::Raycast(PointerEventData& data) {
  std::vector<RaycastResult> results;
  RaycastAll(data, results);
  data.pointerCurrentRaycast = results.empty() ? RaycastResult() : results.front();
}

void EventSystem::ProcessTouches() {
  for (const Touch& touch : Input::Touches()) {
    // A handler run for an earlier touch may have destroyed or disabled this system.
    if (!IsAlive() || current() != this) return;
    std::unique_ptr<PointerEventData>& slot = pointers_[touch.fingerId];
    // A finger without stored data counts as pressed even if its phase is not Began, as when the
    // system was enabled in the middle of a touch.
    const bool pressed = !slot || touch.phase == TouchPhase::Began;
    const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (!slot) slot = std::make_unique<PointerEventData>();
    PointerEventData& data = *slot;
    data.pointerId = touch.fingerId;
    data.button = PointerEventData::InputButton::Left;
    data.used = false;
    // On a new press the stored position belongs to the finger's previous touch, so a difference
    // would be a false jump.
    data.delta = pressed ? Vector2::Zero : touch.position - data.position;
    data.position = touch.position;
    Raycast(data);
    ProcessPress(data, pressed, released, true);
    if (!released) {
      ProcessMove(data);
      ProcessDrag(data);
    }
  }
}

void EventSystem::ProcessMouse() {
  // The mouse shares the map with the fingers under key -1.
  std::unique_ptr<PointerEventData>& slot = pointers_[-1];
  const bool first = !slot;
  if (!slot) slot = std::make_unique<PointerEventData>();
  PointerEventData& data = *slot;
  const Vector2 position(Input::MousePosition());
  data.pointerId = -1;
  data.button = PointerEventData::InputButton::Left;
  data.used = false;
  data.delta = first ? Vector2::Zero : position - data.position;
  data.position = position;
  Raycast(data);
  ProcessPress(data, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false);
  ProcessMove(data);
  ProcessDrag(data);
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch) {
  SceneObject* currentOverGo = data.pointerCurrentRaycast.gameObject.Get();
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = Vector2::Zero;
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    // Keeps the hit of the press, since the current ray cast is replaced every frame.
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    DeselectIfSelectionChanged(currentOverGo, data);
    // A finger does not hover before it lands, so its enter events go out here, ahead of the down
    // event. The mouse gets its own in ProcessMove.
    if (isTouch && data.pointerEnter.Get() != currentOverGo) HandlePointerExitAndEnter(data, currentOverGo);
    // Handlers may destroy what the ray cast found.
    currentOverGo = data.pointerCurrentRaycast.gameObject.Get();
    SceneObject* newPressed =
        ExecuteEvents::ExecuteHierarchy(currentOverGo, data, &IPointerDownHandler::OnPointerDown);
    currentOverGo = data.pointerCurrentRaycast.gameObject.Get();
    // An object that handles clicks but not presses still becomes the pressed object, or its click
    // could never match at release.
    if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    const float now = Time::UnscaledTimeSinceStart();
    if (newPressed && newPressed == data.lastPress.Get()) {
      // Must run before SetPointerPress, which overwrites lastPress. Quick presses on one object
      // count 1, 2, 3; a pause of the full interval or another object starts again at 1.
      data.clickCount = now - data.clickTime < kDoubleClickInterval ? data.clickCount + 1 : 1;
    } else {
      data.clickCount = 1;
    }
    SetPointerPress(data, newPressed);
    data.rawPointerPress = currentOverGo;
    data.clickTime = now;
    data.pointerDrag = DragTarget(currentOverGo);
    if (SceneObject* drag = data.pointerDrag.Get())
      ExecuteEvents::Execute(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  }
  if (released) {
    ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    currentOverGo = data.pointerCurrentRaycast.gameObject.Get();
    SceneObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A click needs the release to resolve to the object that was pressed. Pressing a button's
    // label and releasing on its icon still clicks, as both lead up to the button.
    if (data.pointerPress && data.pointerPress.Get() == upHandler && data.eligibleForClick) {
      ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerClickHandler::OnPointerClick);
    } else if (data.pointerDrag && data.dragging) {
      ExecuteEvents::ExecuteHierarchy(currentOverGo, data, &IDropHandler::OnDrop);
    }
    data.eligibleForClick = false;
    // Cleared only after the up and click events, which need the pressed object; this also moves
    // it to lastPress for the next press.
    SetPointerPress(data, nullptr);
    data.rawPointerPress = nullptr;
    if (data.pointerDrag && data.dragging)
      ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IEndDragHandler::OnEndDrag);
    data.dragging = false;
    // Dropped after the drop and end events, so the ProcessDrag call that follows for the mouse
    // finds nothing to drag.
    data.pointerDrag = nullptr;
    if (isTouch) {
      // A lifted finger is over nothing.
      HandlePointerExitAndEnter(data, nullptr);
    } else if (data.pointerCurrentRaycast.gameObject.Get() != data.pointerEnter.Get()) {
      // Leaving everything first sends exit and then enter to shared parents too, which a direct
      // move between the two objects would skip.
      HandlePointerExitAndEnter(data, nullptr);
      HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get());
    }
  }
}

void EventSystem::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get());
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || !data.pointerDrag) return;
  if (!data.dragging && ShouldStartDrag(data, pixelDragThreshold)) {
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IBeginDragHandler::OnBeginDrag);
    // Set after the begin event, so that handler still sees dragging as false; the first OnDrag
    // follows in the same call.
    data.dragging = true;
  }
  if (!data.dragging) return;
  // A drag takes the press over: the pressed object, when it is not the dragged one, is released unclicked.
  if (data.pointerPress && data.pointerPress != data.pointerDrag) {
    ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    SetPointerPress(data, nullptr);
    data.rawPointerPress = nullptr;
  }
  ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnterTarget) {
  if (!newEnterTarget || !data.pointerEnter) {
    // A copy, because handlers receive the data and could change the list during the walk.
    const auto hovered = data.hovered;
    for (const Handle<SceneObject>& h : hovered)
      ExecuteEvents::Execute(h.Get(), data, &IPointerExitHandler::OnPointerExit);
    data.hovered.clear();
    if (!newEnterTarget) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnterTarget) return;
  SceneObject* commonRoot = CommonRoot(data.pointerEnter.Get(), newEnterTarget);
  if (SceneObject* old = data.pointerEnter.Get()) {
    std::vector<Handle<SceneObject>> leaving;
    // Collected before any event is sent, since a handler may change the parents. Moving between
    // two children of one panel exits the first child and enters the second; the panel gets
    // neither event.
    for (SceneObject* o = old; o && o != commonRoot; o = o->ParentObject()) leaving.emplace_back(o);
    for (const Handle<SceneObject>& h : leaving) {
      ExecuteEvents::Execute(h.Get(), data, &IPointerExitHandler::OnPointerExit);
      std::erase(data.hovered, h);
    }
  }
  data.pointerEnter = newEnterTarget;
  std::vector<Handle<SceneObject>> entering;
  for (SceneObject* o = newEnterTarget; o && o != commonRoot; o = o->ParentObject()) entering.emplace_back(o);
  for (const Handle<SceneObject>& h : entering) {
    ExecuteEvents::Execute(h.Get(), data, &IPointerEnterHandler::OnPointerEnter);
    data.hovered.push_back(h);
  }
}

void EventSystem::DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& data) {
  SceneObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
  // Only clears the selection; selecting the pressed object is left to its handlers. A press over
  // nothing selectable also deselects, while one inside the selected object changes nothing.
  if (selectHandler != selected_.Get()) SetSelectedGameObject(nullptr, data);
}

}  // namespace engine
