#pragma once
// Canvas scalers: how design units of a root canvas map to screen pixels. With ScaleWithScreenSize the
// canvas keeps a reference resolution: the scale is the ratio of the screen to it along the width, the
// height, or (by matchWidthOrHeight) a logarithmic blend of the two.

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

class CanvasScaler : public Component {
  ZR5_TYPE(CanvasScaler, Component, "Engine.UI.CanvasScaler")

 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  static void Describe(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
  }

  // Default ConstantPixelSize.
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  // The scale of ConstantPixelSize (default 1).
  float scaleFactor = 1.0f;
  // The design size of ScaleWithScreenSize (default 800 x 600).
  Vector2 referenceResolution{800.0f, 600.0f};
  // Default MatchWidthOrHeight.
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  // 0 matches the width, 1 the height, values between blend them (default 0).
  float matchWidthOrHeight = 0.0f;
  // Sprite pixels per unit that make one canvas unit (default 100); kept for templates.
  float referencePixelsPerUnit = 100.0f;

  // The scale the settings give for a canvas of `pixels`.
  float ComputeScaleFactor(Vector2 pixels) const;
  // Sets the scale of the canvas on this object (a root, not in world space) and places it anew. Runs when
  // enabled and every frame, so a change of the screen or the settings takes effect by the next frame.
  void Apply();

 protected:
  void OnEnable() override { Apply(); }
  void OnUpdate() override { Apply(); }
  void OnDisable() override;
};

}  // namespace engine
