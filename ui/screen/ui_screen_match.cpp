/*
 * Sets the scaler's match once, at start: 1024x768 (1.33) gives 0, 2400x1080 (2.22) gives 1.
 */
#include "ui/screen/ui_screen_match.h"

#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_scaler.h"

void UIScreenMatch::OnStart() {
  auto* scaler = GetSceneObject()->GetComponent<engine::CanvasScaler>();
  // The height check prevents a division by zero.
  if (!scaler || engine::Screen::Height() <= 0) return;
  const float ratio =
      static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
  scaler->matchWidthOrHeight = ratio < kWideRatio ? 0.0f : 1.0f;
}
