#pragma once
// Canvases: the root of a drawn UI tree, with how it is drawn and in which order among other canvases.

#include "engine/core/component.h"

namespace engine {

enum class RenderMode {
  ScreenSpaceOverlay = 0,  // drawn over everything, no camera
  ScreenSpaceCamera = 1,   // drawn by worldCamera in front of it
  WorldSpace = 2,          // placed in the scene like any object
};

class Canvas : public Component {
  ZR5_TYPE(Canvas, Component, "Engine.UI.Canvas")

 public:
  static void Describe(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("worldCamera", &Canvas::worldCamera);
  }

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Canvases with a higher order are drawn over lower ones (default 0).
  int sortingOrder = 0;
  // The camera component that draws a screen-space-camera or world-space canvas; none by default.
  Handle<Component> worldCamera;
};

}  // namespace engine
