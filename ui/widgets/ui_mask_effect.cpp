/*
 * Keeps the "_Area" vector of the materials on child renderers equal to this object's rectangle.
 * SetUpArea finds the rectangle and must succeed before OnUpdate does any work; after that
 * OnUpdate checks the position at intervals, then measures and writes the area again when it has
 * moved.
 */
#include "ui/widgets/ui_mask_effect.h"

#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

void UIMaskEffect::OnStart() {
  if (m_canvas) SetUpArea();
}

void UIMaskEffect::SetRootCanvas(engine::Handle<engine::Transform> root) {
  m_canvas = root;
  SetUpArea();
}

void UIMaskEffect::Measure() {
  engine::RectTransform* rect = m_rectTrans.Get();
  if (engine::Transform* canvas = m_canvas.Get()) {
    m_canvasScaleX = canvas->LocalScale().x;
    m_canvasScaleY = canvas->LocalScale().y;
  }
  const engine::Rect r = rect->GetRect();
  // Half the width in canvas scale: a width of 200 at scale 0.5 gives 50.
  m_halfWidth = m_canvasScaleX * r.width * 0.5f;
  m_halfHeight = m_canvasScaleY * r.height * 0.5f;
  m_area = CalculateArea(rect->Position());
}

void UIMaskEffect::SetUpArea() {
  m_rectTrans = dynamic_cast<engine::RectTransform*>(GetTransform());
  if (!m_rectTrans) return;
  m_isStart = true;
  Measure();
  SetUIEffectClip();
}

engine::Vector4 UIMaskEffect::CalculateArea(engine::Vector3 position) const {
  // Order is left, bottom, right, top: position (10, 20) with halves 50 and 30 gives (-40, -10,
  // 60, 50).
  return {position.x - m_halfWidth, position.y - m_halfHeight, position.x + m_halfWidth,
          position.y + m_halfHeight};
}

void UIMaskEffect::SetUIEffectClip() {
  if (!m_isStart) return;
  for (engine::Renderer* renderer : GetSceneObject()->GetComponentsInChildren<engine::Renderer>(true))
    if (std::shared_ptr<engine::Material> material = renderer->GetMaterial())
      material->SetVector("_Area", m_area);
}

void UIMaskEffect::RestDetection() {
  m_isRefresh = true;
  // Makes the next update due at once, while m_isRefresh skips the position test there.
  m_count = m_dInterval;
}

void UIMaskEffect::OnUpdate() {
  // Tested before counting, so an interval of 5 makes one update in six due.
  const bool due = m_count >= m_dInterval;
  ++m_count;
  if (!due) return;
  m_count = 0;
  // The rectangle comes with setting the area up; until then there is nothing to check.
  engine::RectTransform* rect = m_rectTrans.Get();
  if (!m_isStart || !rect) return;
  // Only movement is noticed here; a change of size alone needs RestDetection.
  if (!m_isRefresh && rect->Position() == m_pos) return;
  m_isRefresh = false;
  m_pos = rect->Position();
  Measure();
  SetUIEffectClip();
}
