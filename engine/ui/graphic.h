#pragma once
// Graphics: the drawn UI elements. The engine keeps their state (colour, material, whether touches hit
// them), not pixels. Every graphic can be masked.

#include <memory>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/ui/ui_watch.h"

namespace engine {

class Graphic : public Component, public WatchedSettings {
  ZR5_TYPE(Graphic, Component, "Engine.UI.Graphic")

 public:
  static void Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color)
        .Field("material", &Graphic::material)
        .Field("raycastTarget", &Graphic::raycastTarget);
  }

  // Tint of the element (default white).
  Tracked<Color> color{this, Color::White};
  // The material the element draws with; none (the default) draws with the interface's own.
  std::shared_ptr<Material> material;
  // Whether pointer ray casts can hit the element (default true).
  bool raycastTarget = true;

  // Nothing of a plain graphic follows its settings.
  void CheckSettings() override {}
};

}  // namespace engine
