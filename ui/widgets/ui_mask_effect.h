#pragma once
// UIMaskEffect: clips the effects under a UI rectangle to that rectangle by handing their renderers the
// shader vector "_Area" (world-space x min, y min, x max, y max); the effects' shaders do the clipping. The
// area is set up from the root canvas's scale (at start when m_canvas is set, or by SetRootCanvas); then a
// check every m_dInterval + 1 frames recomputes it when the rectangle moved. Until the area is set up the
// check does nothing.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/rect_transform.h"

class UIMaskEffect : public engine::Component {
  ZR5_TYPE(UIMaskEffect, engine::Component, "UIMaskEffect")

 public:
  static void Describe(engine::TypeBuilder<UIMaskEffect>& t) {
    t.Field("m_canvas", &UIMaskEffect::m_canvas)
        .Field("m_dInterval", &UIMaskEffect::m_dInterval)
        .Method("SetUIEffectClip", &UIMaskEffect::SetUIEffectClip)
        .Method("RestDetection", &UIMaskEffect::RestDetection)
        .Method("SetRootCanvas", &UIMaskEffect::SetRootCanvas);
  }

  // The transform of the root canvas.
  engine::Handle<engine::Transform> m_canvas;
  // Frames between checks (default 10).
  std::int32_t m_dInterval = 10;
  std::int32_t m_count = 10;
  bool m_isRefresh = true;
  bool m_isStart = false;
  engine::Handle<engine::RectTransform> m_rectTrans;
  float m_canvasScaleX = 0.0f;
  float m_canvasScaleY = 0.0f;
  float m_halfWidth = 0.0f;
  float m_halfHeight = 0.0f;
  // The rectangle's world position at the last check.
  engine::Vector3 m_pos;
  // x min, y min, x max, y max.
  engine::Vector4 m_area;

  void SetRootCanvas(engine::Handle<engine::Transform> root);
  // Gives every renderer below the object, inactive ones included, the area; only once it is set up.
  void SetUIEffectClip();
  // The next frame recomputes the area whatever the position.
  void RestDetection();
  // The area around `position` with the current half sizes.
  engine::Vector4 CalculateArea(engine::Vector3 position) const;

 protected:
  void OnCreate() override { m_count = m_dInterval; }
  void OnStart() override;
  void OnUpdate() override;

 private:
  void SetUpArea();
  void Measure();
};
