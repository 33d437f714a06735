/*
 * Answers the containment, overlap and interpolation questions of the scene quadtree with
 * stateless functions, and spells out a transform's place in the hierarchy as dotted text.
 */
#include "view/scene/qt_math.h"

#include "engine/core/transform.h"

namespace Quillmore::Scene {

bool QTMath::IsInside(const engine::Rect& src, const engine::Rect& target) {
  return target.xMin() >= src.xMin() && target.xMax() <= src.xMax() && target.yMin() >= src.yMin() &&
         target.yMax() <= src.yMax();
}

bool QTMath::IsOverlaps(const engine::Rect& src, const engine::Rect& target) {
  return src.Overlaps(target);
}

bool QTMath::IsOverlaps(const engine::Rect& bound, const engine::Vector2& targetCenter, float targetRadius) {
  return !(bound.xMin() > targetCenter.x + targetRadius || bound.xMax() < targetCenter.x - targetRadius ||
           bound.yMin() > targetCenter.y + targetRadius || bound.yMax() < targetCenter.y - targetRadius);
}

bool QTMath::IsOverlapFrustums(std::span<const engine::Plane> frustums, const engine::Bounds& bound) {
  return engine::PlanesOverlapBox(frustums, bound);
}

float QTMath::Percent(float min, float max, float value) {
  // Returning early keeps max - min from being a zero divisor. With min 100 and max 150, a value
  // of 120 gives 20 / 50 = 0.4.
  if (min == max) return 0.0f;
  if (value < min)
    value = min;
  else if (value > max)
    value = max;
  return (value - min) / (max - min);
}

std::string QuadSceneUtil::HierarchyText(const engine::Transform* trans, const engine::Transform* root) {
  if (!trans) return {};
  std::string text;
  for (const engine::Transform* t = trans; t && t != root; t = t->Parent()) text += t->Name() + ".";
  // When trans is root itself the loop adds nothing, so the bare name comes back without a
  // trailing dot.
  return text.empty() ? trans->Name() : text;
}

}  // namespace Quillmore::Scene
