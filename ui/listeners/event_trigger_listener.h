#pragma once
// EventTriggerListener: the pointer-event forwarder, one per object, added on demand. Each event has one
// handler field; assigning one replaces the earlier handler. A set handler receives the forwarder's object
// and the event data. The pointer dispatch calls the On* operations. Main thread only.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_data.h"

namespace Brimwick {

class EventTriggerListener : public engine::Component {
  ZR5_TYPE(EventTriggerListener, engine::Component, "EventTriggerListener")

 public:
  using VoidDelegate = std::function<void(engine::SceneObject*, engine::BaseEventData&)>;

  // The object's forwarder, added when it has none; none for no object.
  static EventTriggerListener* Get(engine::SceneObject* go) {
    return go ? go->GetOrAddComponent<EventTriggerListener>() : nullptr;
  }

  VoidDelegate onClick;
  VoidDelegate onDown;
  VoidDelegate onEnter;
  VoidDelegate onExit;
  VoidDelegate onUp;
  VoidDelegate onSelect;
  VoidDelegate onUpdateSelect;
  VoidDelegate onDrop;
  VoidDelegate onDrag;
  VoidDelegate onEndDrag;

  void OnPointerClick(engine::PointerEventData& e) { Forward(onClick, e); }
  void OnPointerDown(engine::PointerEventData& e) { Forward(onDown, e); }
  void OnPointerEnter(engine::PointerEventData& e) { Forward(onEnter, e); }
  void OnPointerExit(engine::PointerEventData& e) { Forward(onExit, e); }
  void OnPointerUp(engine::PointerEventData& e) { Forward(onUp, e); }
  void OnSelect(engine::BaseEventData& e) { Forward(onSelect, e); }
  void OnUpdateSelected(engine::BaseEventData& e) { Forward(onUpdateSelect, e); }
  void OnDrop(engine::PointerEventData& e) { Forward(onDrop, e); }
  void OnDrag(engine::PointerEventData& e) { Forward(onDrag, e); }
  void OnEndDrag(engine::PointerEventData& e) { Forward(onEndDrag, e); }

 private:
  void Forward(const VoidDelegate& handler, engine::BaseEventData& e) {
    // A copy: the handler may replace itself.
    if (VoidDelegate h = handler) h(GetSceneObject(), e);
  }
};

}  // namespace Brimwick
