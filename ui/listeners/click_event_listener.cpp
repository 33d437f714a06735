/*
 * Passes pointer events on a scene object to lists of handlers, one list per kind of event. Each
 * event method picks its list and hands it to Run, which calls the handlers in order with the
 * object and the event data.
 */
#include "ui/listeners/click_event_listener.h"

namespace Brimwick {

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

std::size_t ClickEventListener::HandlerCount() const {
  return mClickedHandler.size() + mDoubleClickedHandler.size() + mOnPointerDownHandler.size() +
         mOnPointerUpHandler.size() + mOnPointerEnterHandler.size() + mOnPointerExitHandler.size();
}

void ClickEventListener::Run(const std::vector<Handler>& handlers, engine::PointerEventData& eventData) {
  // The copy lets a handler add or clear handlers during the run; such changes count from the next
  // event.
  const auto snapshot = handlers;
  for (const Handler& h : snapshot)
    if (h) h(GetSceneObject(), eventData);
}

void ClickEventListener::OnPointerClick(engine::PointerEventData& eventData) {
  // A count of 2 runs only the double-click handlers; 1 or 3 runs the click handlers.
  Run(eventData.clickCount == 2 ? mDoubleClickedHandler : mClickedHandler, eventData);
}

void ClickEventListener::OnPointerDown(engine::PointerEventData& eventData) {
  mIsPressed = true;
  Run(mOnPointerDownHandler, eventData);
}

void ClickEventListener::OnPointerUp(engine::PointerEventData& eventData) {
  mIsPressed = false;
  Run(mOnPointerUpHandler, eventData);
}

void ClickEventListener::OnPointerEnter(engine::PointerEventData& eventData) {
  Run(mOnPointerEnterHandler, eventData);
}

void ClickEventListener::OnPointerExit(engine::PointerEventData& eventData) {
  Run(mOnPointerExitHandler, eventData);
}

}  // namespace Brimwick
