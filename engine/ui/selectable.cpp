/*
 * Keeps a control's pointer and selection flags up to date from the events it receives, and
 * decides whether it may act.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetSceneObject());
}

void Selectable::Select() {
  if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(GetSceneObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // Only an interactable control takes the selection, but the press is recorded either way.
  if (IsInteractable()) Select();
  pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
}
void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
}
void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
}

void Selectable::OnDisable() {
  // A control enabled again must not still show a hover or press whose end it did not receive.
  pointerInside_ = pointerDown_ = selected_ = false;
}

}  // namespace engine
