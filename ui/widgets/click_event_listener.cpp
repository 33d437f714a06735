/*
 * Routes the object's pointer events to lists of handlers through Call. A release does extra work:
 * it may click an item lying under a tip, and it then sets mForbidEvent. OnPointerClick reads that
 * flag, so the scheme relies on the release being delivered before the click of the same tap.
 */
#include "ui/widgets/click_event_listener.h"

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"

ClickEventListener* ClickEventListener::Get(engine::SceneObject* obj) {
  return obj ? obj->GetOrAddComponent<ClickEventListener>() : nullptr;
}

void ClickEventListener::ClearEvent() {
  mClickedHandler.clear();
  mDoubleClickedHandler.clear();
  mOnPointerDownHandler.clear();
  mOnPointerUpHandler.clear();
  mOnPointerEnterHandler.clear();
  mOnPointerExitHandler.clear();
}

void ClickEventListener::Call(const std::vector<Handler>& list, engine::PointerEventData& eventData) {
  // A copy, and the object by handle: a handler may add handlers or destroy the object.
  const std::vector<Handler> handlers = list;  // NOLINT(performance-unnecessary-copy-initialization)
  engine::Handle<engine::SceneObject> object(GetSceneObject());
  // The handle is resolved again for each handler, so the rest still run after one has destroyed
  // the object. Handlers added meanwhile wait for the next event.
  for (const Handler& h : handlers) h(object.Get(), &eventData);
}

void ClickEventListener::OnPointerClick(engine::PointerEventData& eventData) {
  if (mForbidEvent) return;
  // Only a count of exactly 2 is a double click; counts of 1 and 3 both run the plain click list.
  Call(eventData.clickCount == 2 ? mDoubleClickedHandler : mClickedHandler, eventData);
}

void ClickEventListener::OnPointerDown(engine::PointerEventData& eventData) {
  mIsPressed = true;
  Call(mOnPointerDownHandler, eventData);
}

void ClickEventListener::OnPointerUp(engine::PointerEventData& eventData) {
  mIsPressed = false;
  // An up handler may destroy this listener, and the code below writes a member.
  engine::Handle<ClickEventListener> self(this);
  Call(mOnPointerUpHandler, eventData);
  if (!self) return;
  // Cleared ahead of the early returns, so a release that passes nothing on lets the next click
  // through.
  mForbidEvent = false;
  engine::SceneObject* over = eventData.pointerCurrentRaycast.gameObject.Get();
  const int layer = engine::Layers::NameToLayer(kPenetrateLayer);
  engine::EventSystem* system = engine::EventSystem::current();
  if (!over || layer < 0 || over->Layer() != layer || !system) return;
  std::vector<engine::RaycastResult> results;
  system->RaycastAll(eventData, results);
  for (const engine::RaycastResult& r : results) {
    engine::SceneObject* below = r.gameObject.Get();
    if (!below || below == over) continue;
    if (!engine::ExecuteEvents::CanHandle<engine::IPointerClickHandler>(below) ||
        !below->CompareTag(kItemCellTag))
      continue;
    // Set before the item's click runs, because that click may destroy this listener; no member is
    // touched afterwards.
    mForbidEvent = true;
    engine::ExecuteEvents::Execute(below, eventData, &engine::IPointerClickHandler::OnPointerClick);
    break;
  }
}

void ClickEventListener::OnPointerEnter(engine::PointerEventData& eventData) {
  Call(mOnPointerEnterHandler, eventData);
}

void ClickEventListener::OnPointerExit(engine::PointerEventData& eventData) {
  Call(mOnPointerExitHandler, eventData);
}
