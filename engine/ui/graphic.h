#pragma once
// Graphics: the drawn UI elements. The engine keeps their state (colour, whether touches hit them), not
// pixels.

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

class Graphic : public Component {
  ZR5_TYPE(Graphic, Component, "Engine.UI.Graphic")

 public:
  static void Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }

  // Tint of the element (default white).
  Color color = Color::White;
  // Whether pointer ray casts can hit the element (default true).
  bool raycastTarget = true;
};

}  // namespace engine
