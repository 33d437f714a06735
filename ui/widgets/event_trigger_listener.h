#pragma once
// EventTriggerListener: forwards the pointer events of its object to one replaceable handler per event
// (click, down, enter, exit, up, select, update-selected, drop, drag and end-drag). Each handler receives
// the listener's object and the event; select and update-selected come as a pointer event that carries
// only the selection. Main thread only.

#include <functional>

#include "core/sound_manager.h"
#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

class EventTriggerListener : public engine::Component,
                             public engine::IPointerClickHandler,
                             public engine::IPointerDownHandler,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler,
                             public engine::IPointerUpHandler,
                             public engine::ISelectHandler,
                             public engine::IUpdateSelectedHandler,
                             public engine::IDropHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler {
  ZR5_TYPE(EventTriggerListener, engine::Component, "EventTriggerListener")

 public:
  using VoidDelegate = std::function<void(engine::SceneObject*, engine::PointerEventData*)>;

  // The forwarder of `go`, added when missing; none for none.
  static EventTriggerListener* Get(engine::SceneObject* go);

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
  // When set, a click also plays the UI sound "button_down"; nothing sets it.
  engine::Handle<Brimwick::SoundManager> mSoundMgr;

  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override { Forward(onDown, eventData); }
  void OnPointerEnter(engine::PointerEventData& eventData) override { Forward(onEnter, eventData); }
  void OnPointerExit(engine::PointerEventData& eventData) override { Forward(onExit, eventData); }
  void OnPointerUp(engine::PointerEventData& eventData) override { Forward(onUp, eventData); }
  void OnSelect(engine::BaseEventData& eventData) override { ForwardSelection(onSelect, eventData); }
  void OnUpdateSelected(engine::BaseEventData& eventData) override {
    ForwardSelection(onUpdateSelect, eventData);
  }
  void OnDrop(engine::PointerEventData& eventData) override { Forward(onDrop, eventData); }
  void OnDrag(engine::PointerEventData& eventData) override { Forward(onDrag, eventData); }
  void OnEndDrag(engine::PointerEventData& eventData) override { Forward(onEndDrag, eventData); }

 private:
  void Forward(const VoidDelegate& handler, engine::PointerEventData& eventData);
  void ForwardSelection(const VoidDelegate& handler, engine::BaseEventData& eventData);
};
