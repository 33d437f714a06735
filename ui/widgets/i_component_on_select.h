#pragma once
// IComponentOnSelect: a plain holder of selection handlers for the scripts.

#include <functional>

#include "engine/core/event.h"

namespace Sarnet::UI {

class IComponentOnSelect {
 public:
  using OnSelectDelegete = std::function<void()>;

  // The handlers, in the order added.
  engine::Event<> onselect;

  void AddListener(OnSelectDelegete action) { onselect.Add(std::move(action)); }
  void RemoveAllListeners() { onselect.Clear(); }
  // Calls the handlers; nothing when there are none.
  void Invoke() {
    if (!onselect.Empty()) onselect.Invoke();
  }
};

}  // namespace Sarnet::UI
