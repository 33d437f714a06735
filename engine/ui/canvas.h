#pragma once
// Canvases: the root of a drawn UI tree, with how it is drawn and in which order among other canvases.
//
// A root canvas drawn in screen space places its own rectangle over the screen: its size is the screen's
// (or the camera's pixel rectangle) divided by the scale factor, its scale the scale factor, so that world
// units of an overlay canvas are screen pixels and the canvas's own units are the design units its scaler
// chose. A camera canvas stands planeDistance in front of its camera and fills the camera's view.

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;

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
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Property("isRootCanvas", &Canvas::IsRootCanvas);
  }

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Canvases with a higher order are drawn over lower ones (default 0). A nested canvas uses its root's
  // order unless overrideSorting is set.
  int sortingOrder = 0;
  bool overrideSorting = false;
  // The camera component that draws a screen-space-camera or world-space canvas; none by default. A
  // screen-space-camera canvas without one is drawn as an overlay.
  Handle<Component> worldCamera;
  // Distance in front of the camera of a screen-space-camera canvas (default 100).
  float planeDistance = 100.0f;
  // Design units to screen pixels (default 1); a canvas scaler on the root sets it.
  float scaleFactor = 1.0f;

  // No canvas among the parents.
  bool IsRootCanvas() const;
  // The outermost canvas at or above this one.
  Canvas* RootCanvas();
  // The order the canvas draws in: its own when it is a root or overrides sorting, else its root's.
  int EffectiveSortingOrder() const;
  // The camera pointer events are cast with: none for an overlay (or camera-less) canvas.
  Camera* EventCamera() const;
  // Whether it is placed over the screen without a camera.
  bool IsOverlay() const;
  // The pixels the canvas covers: the screen's size, or the camera's pixel rectangle for a camera canvas.
  Vector2 PixelSize() const;
  // Places a root screen-space canvas over the screen (see above); nothing for world-space or nested
  // canvases or without a rectangle transform. Runs when enabled and every late update.
  void UpdateRootRect();

  // The nearest enabled canvas at or above `object`, or none.
  static Canvas* Of(const SceneObject* object);

 protected:
  void OnEnable() override;
  // The frame's layout pass for a root canvas: placement, the frame's look for changes, then the layout of
  // what changed below (all of it after the canvas was enabled).
  void OnLateUpdate() override;

 private:
  bool layoutAll_ = true;
};

}  // namespace engine
