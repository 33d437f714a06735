#pragma once
// UIToggledObjects: shows the `activate` objects and hides the `deactivate` ones while its object's toggle
// is on, and the other way round while it is off (only while the component is enabled).

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/toggle.h"

class UIToggledObjects : public engine::Component {
  ZR5_TYPE(UIToggledObjects, engine::Component, "UIToggledObjects")

 public:
  static void Describe(engine::TypeBuilder<UIToggledObjects>& t) {
    t.Field("activate", &UIToggledObjects::activate)
        .Field("deactivate", &UIToggledObjects::deactivate)
        .Field("toggle", &UIToggledObjects::toggle);
  }

  std::vector<engine::Handle<engine::SceneObject>> activate;
  std::vector<engine::Handle<engine::SceneObject>> deactivate;
  engine::Handle<engine::Toggle> toggle;

  void Apply(bool value);

 protected:
  void OnCreate() override;
};
