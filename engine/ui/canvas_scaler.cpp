/*
 * Sets a root canvas's scale factor from the screen size and then has the canvas update its
 * rectangle, in that order both when applying and when disabling.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/ui/canvas.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 pixels) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  // Keeps the divisions below from a zero divisor and the logarithms from zero or negative ratios.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || pixels.x <= 0.0f || pixels.y <= 0.0f)
    return 1.0f;
  const float byWidth = pixels.x / referenceResolution.x;
  const float byHeight = pixels.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink:
      return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      // In log space, so that matching halfway between a wide and a tall screen treats both alike.
      const float logWidth = std::log2(byWidth);
      const float logHeight = std::log2(byHeight);
      // Ratios 2 and 0.5 at a match of 0.5 become logs 1 and -1, blend to 0 and give scale 1; a
      // plain average would give 1.25.
      return std::pow(2.0f, Math::Lerp(logWidth, logHeight, matchWidthOrHeight));
    }
  }
}

void CanvasScaler::Apply() {
  Canvas* canvas = GetSceneObject()->GetComponent<Canvas>();
  if (!canvas || canvas->renderMode == RenderMode::WorldSpace || !canvas->IsRootCanvas()) return;
  canvas->scaleFactor = ComputeScaleFactor(canvas->PixelSize());
  canvas->UpdateRootRect();
}

void CanvasScaler::OnDisable() {
  if (Canvas* canvas = GetSceneObject()->GetComponent<Canvas>()) {
    canvas->scaleFactor = 1.0f;
    canvas->UpdateRootRect();
  }
}

}  // namespace engine
