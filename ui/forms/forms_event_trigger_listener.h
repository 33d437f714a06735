#pragma once
// The UI-forms package's pointer-event forwarder: each set handler receives the component's object on
// click, pointer down, enter, exit, up, select and update-select. Main thread only.

#include <functional>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace Pellum {

class EventTriggerListener : public engine::Component,
                             public engine::IPointerClickHandler,
                             public engine::IPointerDownHandler,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler,
                             public engine::IPointerUpHandler,
                             public engine::ISelectHandler,
                             public engine::IUpdateSelectedHandler {
  ZR5_TYPE(EventTriggerListener, engine::Component, "Pellum.EventTriggerListener")

 public:
  using VoidDelegate = std::function<void(engine::SceneObject* go)>;

  // The forwarder of `go`, added when it has none; none for none.
  static EventTriggerListener* Get(engine::SceneObject* go);

  VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect;

  void OnPointerClick(engine::PointerEventData&) override { Call(onClick); }
  void OnPointerDown(engine::PointerEventData&) override { Call(onDown); }
  void OnPointerEnter(engine::PointerEventData&) override { Call(onEnter); }
  void OnPointerExit(engine::PointerEventData&) override { Call(onExit); }
  void OnPointerUp(engine::PointerEventData&) override { Call(onUp); }
  void OnSelect(engine::BaseEventData&) override { Call(onSelect); }
  void OnUpdateSelected(engine::BaseEventData&) override { Call(onUpdateSelect); }

 private:
  // A copy: the handler may replace itself.
  void Call(const VoidDelegate& handler) {
    if (VoidDelegate h = handler) h(GetSceneObject());
  }
};

// Empty components of the package's test scenes.
class Test : public engine::Component {
  ZR5_TYPE(Test, engine::Component, "Pellum.Test")
};
class Test2 : public engine::Component {
  ZR5_TYPE(Test2, engine::Component, "Pellum.Test2")
};

}  // namespace Pellum
