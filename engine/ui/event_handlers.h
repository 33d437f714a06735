#pragma once
// The handler interfaces of UI events and their dispatch. A component takes part in an event by deriving
// from its interface; the event system delivers the event to every active, enabled component of the
// target object that implements it.

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_data.h"

namespace engine {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
// eventData.clickCount tells a double tap (2) from a single one.
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// At the press, on the object a drag would move.
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// On the object under the pointer when a drag ends there.
class IDropHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrop(PointerEventData& eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
// Every frame, on the selected object.
class IUpdateSelectedHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};

class ExecuteEvents {
 public:
  // Whether an active, enabled component of `target` implements H.
  template <typename H>
  static bool CanHandle(const SceneObject* target) {
    if (!target || !target->IsAlive()) return false;
    for (const auto& c : target->Components())
      if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
  }

  // The first of `target` and its parents that can handle H, or none.
  template <typename H>
  static SceneObject* GetEventHandler(SceneObject* target) {
    for (SceneObject* o = target; o; o = o->ParentObject())
      if (CanHandle<H>(o)) return o;
    return nullptr;
  }

  // Calls `method` on every active, enabled component of `target` that implements H, in component order;
  // an exception of one handler is logged and the others still run. True when any handler was called.
  template <typename H, typename A, typename D>
  static bool Execute(SceneObject* target, D& data, void (H::*method)(A&)) {
    if (!target || !target->IsAlive()) return false;
    // Handles: a handler may destroy components or the object itself.
    std::vector<Handle<Component>> components;
    for (const auto& c : target->Components()) components.emplace_back(c.get());
    bool handled = false;
    for (const Handle<Component>& h : components) {
      Component* c = h.Get();
      if (!c || !c->IsActiveAndEnabled()) continue;
      H* handler = dynamic_cast<H*>(c);
      if (!handler) continue;
      handled = true;
      Engine::Get().Guard(c, "event handler", [&] { (handler->*method)(data); });
    }
    return handled;
  }

  // Executes on the first of `target` and its parents that can handle H; returns that object or none.
  template <typename H, typename A, typename D>
  static SceneObject* ExecuteHierarchy(SceneObject* target, D& data, void (H::*method)(A&)) {
    SceneObject* handler = GetEventHandler<H>(target);
    if (handler) Execute(handler, data, method);
    return handler;
  }
};

}  // namespace engine
