#pragma once
// Selectables: the base of the controls a pointer operates (buttons, toggles, sliders, scrollbars, input
// fields, dropdowns). A control acts only while it is interactable: its own switch, every canvas group
// above it, and being enabled on an active object. Pressing an interactable control selects it.

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"

namespace engine {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  ZR5_TYPE(Selectable, Component, "Engine.UI.Selectable")

 public:
  static void Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select);
  }

  // Default true.
  bool interactable = true;
  // The graphic that shows the control's state; none by default.
  Handle<Graphic> targetGraphic;

  bool IsInteractable() const;
  // Makes this the event system's selected object.
  void Select();

  // State a look would follow: the pointer over the control, pressed on it, the control selected.
  bool IsPointerInside() const { return pointerInside_; }
  bool IsPointerDown() const { return pointerDown_; }
  bool HasSelection() const { return selected_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

 protected:
  void OnDisable() override;

 private:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

}  // namespace engine
