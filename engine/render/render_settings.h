#pragma once
// Scene-wide lighting settings, kept as state.

#include "engine/math/color.h"

namespace engine {

class RenderSettings {
 public:
  // The ambient light from the sky; (0.212, 0.227, 0.259, 1) until set. Main thread only.
  static Color AmbientSkyColor();
  static void SetAmbientSkyColor(const Color& color);
};

}  // namespace engine
