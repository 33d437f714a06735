/*
 * Passes each event to the single handler set for it, through Forward. Selection events are first
 * wrapped as pointer events, so that one delegate type serves them all.
 */
#include "ui/widgets/event_trigger_listener.h"

#include "engine/core/scene_object.h"
#include "ui/widgets/ui_sounds.h"

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
  return go ? go->GetOrAddComponent<EventTriggerListener>() : nullptr;
}

void EventTriggerListener::Forward(const VoidDelegate& handler, engine::PointerEventData& eventData) {
  if (!handler) return;
  // A copy: the handler may replace itself.
  VoidDelegate call = handler;
  call(GetSceneObject(), &eventData);
}

void EventTriggerListener::ForwardSelection(const VoidDelegate& handler, engine::BaseEventData& eventData) {
  if (!handler) return;
  // This event lives on the stack, so a handler must not keep the pointer after it returns.
  engine::PointerEventData selection;
  selection.selectedObject = eventData.selectedObject;
  Forward(handler, selection);
}

void EventTriggerListener::OnPointerClick(engine::PointerEventData& eventData) {
  // The sound does not depend on onClick being set.
  if (Brimwick::SoundManager* sound = mSoundMgr.Get()) UISounds::Play(sound, "button_down");
  Forward(onClick, eventData);
}
