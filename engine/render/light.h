#pragma once
// Lights, as state: headless, nothing is lit; code that finds a light and reads or sets it works.

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

enum class LightType : int { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
  ZR5_TYPE(Light, Component, "Engine.Light")

 public:
  static void Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type).Field("color", &Light::color).Field("intensity", &Light::intensity);
  }

  LightType type = LightType::Directional;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;
};

}  // namespace engine
