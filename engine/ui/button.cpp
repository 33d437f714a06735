/*
 * Reads template click calls from values and runs them when a button is pressed. A left click goes
 * through Press, which checks interactability and then runs Invoke inside the engine's guard.
 * Invoke looks up each template call by method name at that moment, then runs the code handlers.
 */
#include "engine/ui/button.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {

bool ValueTraits<PersistentCall>::FromValue(const Value& v, PersistentCall& out) {
  const Value::List* list = v.AsList();
  if (!list || list->size() != 2) return false;
  PersistentCall call;
  if (!ValueTraits<Handle<Component>>::FromValue((*list)[0], call.target)) return false;
  if (!ValueTraits<std::string>::FromValue((*list)[1], call.method)) return false;
  // Assigned only after both elements parse, so a failed read leaves `out` as it was.
  out = std::move(call);
  return true;
}

void ClickEvent::AddListener(Handler handler) {
  // An empty std::function would throw when called and end the run, so it is dropped here.
  if (handler) listeners_.push_back(std::move(handler));
}

void ClickEvent::Invoke() const {
  // Snapshots: a handler may add handlers or destroy the button that owns this event.
  const std::vector<PersistentCall> calls = persistentCalls;
  const std::vector<Handler> handlers = listeners_;
  for (const PersistentCall& call : calls) {
    // Resolved just before its call, so a component destroyed by an earlier call is skipped.
    Component* target = call.target.Get();
    const MethodInfo* method = target ? target->GetType().FindMethod(call.method, 0) : nullptr;
    if (!method) {
      Log::Warning("Click call {} skipped: {}", call.method,
                   target ? "no such method" : "its component is gone");
      continue;
    }
    method->invoke(*target, {});
  }
  for (const Handler& handler : handlers) handler();
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  Engine::Get().Guard(this, "onClick", [this] { onClick.Invoke(); });
  return true;
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerEventData::InputButton::Left) Press();
}

}  // namespace engine
