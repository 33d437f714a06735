#include "ui/forms/event_trigger_listener.h"

#include "engine/core/scene_object.h"

namespace Pellum {

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
  return go ? go->GetOrAddComponent<EventTriggerListener>() : nullptr;
}

void EventTriggerListener::OnPointerClick() {
  // A copy: the handler may replace itself.
  if (VoidDelegate handler = onClick) handler(GetSceneObject());
}

}  // namespace Pellum
