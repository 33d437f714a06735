/*
 * Mirrors a toggle's state onto two lists of objects by subscribing to its value changes at
 * creation; the direct Apply call then sets the starting state without waiting for a change.
 */
#include "ui/widgets/ui_toggled_objects.h"

#include "engine/core/scene_object.h"

void UIToggledObjects::OnCreate() {
  toggle = GetSceneObject()->GetComponent<engine::Toggle>();
  if (!toggle) return;
  engine::Handle<UIToggledObjects> self(this);
  toggle->onValueChanged.Add([self](bool on) {
    if (UIToggledObjects* t = self.Get()) t->Apply(on);
  });
  Apply(toggle->IsOn());
}

void UIToggledObjects::Apply(bool value) {
  if (!IsEnabled()) return;
  for (const auto& o : activate)
    if (o) o->SetActive(value);
  for (const auto& o : deactivate)
    if (o) o->SetActive(!value);
}
