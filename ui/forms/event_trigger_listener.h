#pragma once
// The UI-forms package's pointer-event forwarder: a component whose click handler receives the clicked
// object. Main thread only.

#include <functional>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

namespace Pellum {

class EventTriggerListener : public engine::Component {
  ZR5_TYPE(EventTriggerListener, engine::Component, "Pellum.EventTriggerListener")

 public:
  // The package's click callback: it receives the clicked object.
  using VoidDelegate = std::function<void(engine::SceneObject* go)>;

  // The forwarder of `go`, added when it has none; none for none.
  static EventTriggerListener* Get(engine::SceneObject* go);

  // Called on click with this component's object; none calls nothing.
  VoidDelegate onClick;

  // A click on the object, as the pointer-event dispatch delivers it.
  void OnPointerClick();
};

}  // namespace Pellum
